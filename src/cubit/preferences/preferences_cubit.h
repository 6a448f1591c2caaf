#pragma once

#include "state_holder/cubit.h"

#include <memory>

class PreferenceStore;

// Hands the preference store to the screens (its state is the container's store,
// never null; no other state is ever emitted) and makes sure a length unit is
// stored: when "Unit" is missing, the default metres text is written; a stored
// "Unit" is never changed.
class PreferencesCubit : public Cubit<PreferenceStore*> {
    Q_OBJECT
public:
    explicit PreferencesCubit(PreferenceStore& store, QObject* parent = nullptr);
};
