#pragma once

#include <QString>

// The four-function calculator behind the pop-up panel: no precedence (each
// operation key first evaluates the pending one, left to right), doubles
// throughout, results written as the shortest text that reads back as the same
// number.
class CalculatorEngine {
public:
    // Keys: "0"…"9", ".", "+", "-", "×", "÷", "=", "C".
    void press(const QString& key);

    // The display text; meaningless while isError() (the panel shows its error text).
    QString display() const { return m_display; }
    // A division by zero or a result that is not finite. The pending operation and
    // operand stay held, but the next key of any kind starts from a cleared state.
    bool isError() const { return m_error; }
    QString pendingOperation() const { return m_operation; }
    QString firstOperand() const { return m_firstOperand; }

    // The shortest round-trip text of a double: exponent form at magnitudes of 1e21
    // and above or below 1e-6 ("1e+21", "1.5e-7"), a whole number without ".0",
    // negative zero as "-0".
    static QString formatNumber(double value);

private:
    void clear();
    void calculate();

    QString m_display = QStringLiteral("0");
    QString m_operation;
    QString m_firstOperand;
    bool m_startNew = false;
    bool m_error = false;
};
