#pragma once

#include "domain/repositories/main_data_provider.h"

#include <QCoroTask>

#include <memory>

class QWidget;
class SyncEngine;

// The company pages close at once on save; these go on without them: the record is
// stored first and only then is the engine asked to upload the company details, so
// the upload never carries the old ones. A failed store is logged, told to the user
// over `window` and asks for no upload.
QCoro::Task<> saveCompanyThenSync(
    MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, CompanyValues values, QWidget* window);
QCoro::Task<> saveDetailsThenSync(
    MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, DetailsValues values, QWidget* window);
