#pragma once

// One input of each kind the program reads from outside, read as the program reads
// it. The fuzz targets hand every generated input to these; the replay test hands
// them the hostile cases that were found. An input that the reader takes or refuses
// with its own error returns; anything else (a crash, undefined behaviour, an
// exception of another kind) escapes and is the fault.
#include <QByteArray>

#include <optional>
#include <string>

namespace FuzzInputs {

// Each returns the reader's error for a refused input, nothing for one it read.
// A works catalogue file (JSON), imported in "replace" mode into an empty catalogue.
std::optional<std::string> worksJson(const QByteArray& bytes);
// A works catalogue workbook (xlsx), the same way. The input is the rows of its
// works sheet, of its materials sheet and its shared strings, split by NUL bytes:
// zipped in here, so that what is fuzzed is the reading of the sheets (the zip's
// CRC would refuse nearly every change made to a packed workbook).
std::optional<std::string> worksWorkbook(const QByteArray& bytes);
// A zip archive: every entry unpacked.
std::optional<std::string> zip(const QByteArray& bytes);
// The outline data of a free-form room, measured.
std::optional<std::string> outline(const QByteArray& bytes);
// A server answer: its error message, and the answer read as a session, a text
// message answer and a user.
std::optional<std::string> serverAnswer(const QByteArray& bytes);
// A page of server records: a list of records, each read as every kind of record.
std::optional<std::string> wirePage(const QByteArray& bytes);
// A sync download page as the server answers it: read as each kind of page (projects,
// works, steps, materials, sections).
std::optional<std::string> syncPage(const QByteArray& bytes);
// The push messages' download.
std::optional<std::string> pushList(const QByteArray& bytes);
// The assistant's answer to a chat request, read as an answer (status 200) and as a
// refusal (the first byte picks its status).
std::optional<std::string> assistantAnswer(const QByteArray& bytes);
// A room's outline data as the sketch editor stores it, and a sketch's own JSON.
std::optional<std::string> sketch(const QByteArray& bytes);
// The voice model file, read as the voice input reads it, then used to rank works.
std::optional<std::string> voiceModel(const QByteArray& bytes);
// One request to the local server: a first line "METHOD path[?query]", header lines
// "Name: value", an empty line and the body; answered on a fresh store holding one
// user, whose token is "fuzz-token".
std::optional<std::string> serverRoute(const QByteArray& bytes);

} // namespace FuzzInputs
