#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

// Before a document that names the contractor (a contract, an act, an estimate, an
// invoice, a rework agreement) is written: when
// the company details name no contractor, the page asks whether to fill them in
// first. Filling in opens the company details page; writing with the blanks stays
// possible.
namespace CompanyDetailsPrompt {

// True: go on writing (the details name a contractor, they cannot be read, or the
// user chose to write with blanks). False: the company details page was opened
// instead, or the page is gone.
QCoro::Task<bool> confirmWriting(QWidget* page);

// The send button of such a document: asks as confirmWriting does, then runs `write`
// when the answer is to go on and the page is still open. Returns at once; without a
// question to ask, `write` has run by then.
void thenWrite(QWidget* page, std::function<void()> write);

} // namespace CompanyDetailsPrompt
