/*
 * Runs the calculator as a small state machine over key presses. Digits build the display text, an
 * operation key stores that text as the first operand, and the next operation key or "=" computes
 * the result. Numbers stay text between keys, become doubles only for the calculation, and return
 * to text through formatNumber. m_startNew makes the next digit replace the display, and m_error
 * makes the next key clear the state first.
 */
#include "core/helpers/calculator_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const QString kPlus = QStringLiteral("+");
const QString kMinus = QStringLiteral("-");
const QString kTimes = QStringLiteral("×");
const QString kDivide = QStringLiteral("÷");

bool isOperation(const QString& key)
{
    return key == kPlus || key == kMinus || key == kTimes || key == kDivide;
}

double readNumber(const QString& text)
{
    // "." is the decimal point whatever the locale.
    const std::string s = text.toStdString();
    double value = 0;
    // The exponent form that formatNumber writes ("1e+21") and a trailing point ("5.") are both
    // read, so the display can serve as an operand as it stands.
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

} // namespace

QString CalculatorEngine::formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Negative zero also equals 0, so the sign bit has to be asked for separately.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");

    // Shortest digits that read back as the same double, as "d.ddde±x".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string text(buffer, end);
    const bool negative = text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto e = text.find('e');
    // 1234.5 arrives as "1.2345e+03": the exponent is 3 and the digits without the point are
    // "12345".
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    std::string out;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // 0.05 has exponent -2 and digits "5", so one zero goes between the point and the digit.
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // Exponent 3 means four whole digits: "12345" becomes "1234.5", while "15" (1500) is
        // padded with two zeros.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole)
            out = digits + std::string(whole - digits.size(), '0');
        else
            out = digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

void CalculatorEngine::clear()
{
    m_display = QStringLiteral("0");
    m_operation.clear();
    m_firstOperand.clear();
    m_startNew = false;
    m_error = false;
}

void CalculatorEngine::press(const QString& key)
{
    // After an error every key starts afresh; "C" and "=" only clear.
    if (m_error) {
        clear();
        if (key == QLatin1String("C") || key == QLatin1String("="))
            return;
    }
    if (key.size() == 1 && key.front().isDigit()) {
        // A lone "0" is replaced, which keeps leading zeros out of the number.
        if (m_display == QLatin1String("0") || m_startNew) {
            m_display = key;
            m_startNew = false;
        } else {
            m_display += key;
        }
    } else if (key == QLatin1String(".")) {
        if (m_startNew) {
            m_display = QStringLiteral("0.");
            m_startNew = false;
        } else if (!m_display.contains(QLatin1Char('.'))) {
            m_display += QLatin1Char('.');
        }
    } else if (isOperation(key)) {
        // Evaluating the pending operation first gives the left-to-right order: after 2 + 3,
        // pressing "×" shows 5 and makes 5 the first operand.
        if (!m_operation.isEmpty() && !m_firstOperand.isEmpty()) {
            calculate();
            if (m_error)
                return;
        }
        m_firstOperand = m_display;
        m_operation = key;
        m_startNew = true;
    } else if (key == QLatin1String("=")) {
        calculate();
    } else if (key == QLatin1String("C")) {
        clear();
    }
}

void CalculatorEngine::calculate()
{
    if (m_operation.isEmpty() || m_firstOperand.isEmpty())
        return;
    const double a = readNumber(m_firstOperand);
    const double b = readNumber(m_display);
    // The test comes before the division and also covers 0 ÷ 0 and a negative zero divisor.
    if (m_operation == kDivide && b == 0) {
        m_error = true;
        return;
    }
    double result = 0;
    if (m_operation == kPlus)
        result = a + b;
    else if (m_operation == kMinus)
        result = a - b;
    else if (m_operation == kTimes)
        result = a * b;
    else
        result = a / b;
    if (!std::isfinite(result)) {
        m_error = true;
        return;
    }
    m_display = formatNumber(result);
    m_operation.clear();
    m_firstOperand.clear();
    // The result stays on the display: a digit starts a new number, an operation key takes the
    // result as its first operand, and a second "=" finds no operation and does nothing.
    m_startNew = true;
}
