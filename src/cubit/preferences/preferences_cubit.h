#pragma once

#include "cubit/cubit.h"

#include <memory>

class PreferenceStore;

// Hands the preference store to the screens (its state is the store's handle; no
// other state is ever emitted) and makes sure a length unit is stored: when "Unit"
// is missing, the default metres text is written; a stored "Unit" is never changed.
class PreferencesCubit : public Cubit<std::shared_ptr<PreferenceStore>> {
    Q_OBJECT
public:
    explicit PreferencesCubit(std::shared_ptr<PreferenceStore> store, QObject* parent = nullptr);
};
