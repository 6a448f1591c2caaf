#pragma once

#include <QCoroTask>

class QWidget;

// Before a document that names the contractor (a contract, an act) is written: when
// the company details name no contractor, the page asks whether to fill them in
// first. Filling in opens the company details page; writing with the blanks stays
// possible.
namespace CompanyDetailsPrompt {

// True: go on writing (the details name a contractor, they cannot be read, or the
// user chose to write with blanks). False: the company details page was opened
// instead, or the page is gone.
QCoro::Task<bool> confirmWriting(QWidget* page);

} // namespace CompanyDetailsPrompt
