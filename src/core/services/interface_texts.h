#pragma once

#include <memory>

class AppLocalizations;

// The catalogue of the process-wide interface language (languageShortening()), for the
// state holders whose messages reach the screen: a message takes the language in use
// when it is made. English, with one log line, when that language has no catalogue.
std::shared_ptr<AppLocalizations> interfaceTexts();
