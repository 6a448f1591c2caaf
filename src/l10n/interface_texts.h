#pragma once

#include <memory>

class AppLocalizations;

// The catalogue of the interface language (the process-wide languageShortening()),
// for state holders whose messages end up on screen; English when that code has no
// catalogue. A message keeps the language it was made in.
std::shared_ptr<AppLocalizations> interfaceTexts();
