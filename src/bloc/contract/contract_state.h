#pragma once

#include <QString>

#include <variant>

struct ContractInitialState { };
struct ContractGeneratingState { };
struct ContractGeneratedState {
    QString file; // the written PDF file
};
struct ContractSentState { };
struct ContractErrorState {
    QString message; // shown to the user as it is
};

using ContractState = std::variant<ContractInitialState, ContractGeneratingState, ContractGeneratedState,
    ContractSentState, ContractErrorState>;
