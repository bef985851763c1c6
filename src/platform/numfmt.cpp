/*
 * Formats numbers as text by first turning a long double (at 15 significant digits) or a Money
 * (through its exact text) into a digit string with a point position. That string is then rounded
 * half away from zero and laid out. formatFloat follows a mask of up to three ";" sections
 * (positive, negative, zero) with 0 and # placeholders, thousands commas and quoted literals.
 * formatN writes a fixed number of decimals with grouping. Since rounding works on decimal digits,
 * 2.675 shown to two places gives 2.68.
 */
#include "platform/numfmt.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace numfmt {

namespace {

// A decimal magnitude: digits d1 d2 … dn (no leading zeros; empty for zero) with the decimal
// point after `intDigits` of them (may be <= 0 or beyond n).
struct Decimal {
    bool neg = false;
    std::string digits;
    int intDigits = 0;

    bool isZero() const { return digits.empty(); }

    // Keeps the form unique: no leading or trailing zeros, and zero as empty digits with intDigits
    // 0 and no sign, so a value rounded to zero never prints a "-".
    void normalise() {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        intDigits -= int(lead);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) {
            intDigits = 0;
            neg = false;
        }
    }

    // Round half away from zero to `decimals` decimals.
    void round(int decimals) {
        // keep counts the digits before the cut. Example: 9.96 to one decimal has digits "996",
        // intDigits 1 and keep 2. The dropped 6 rounds "99" up, the carry runs off the front, and
        // "100" with intDigits 2 normalises to "1", that is 10.
        const int keep = intDigits + decimals;
        if (keep >= int(digits.size())) return;
        // The cut lies at least one place before the first digit, so the value is under half a
        // unit of the last kept place and becomes zero.
        if (keep < 0) {
            digits.clear();
            normalise();
            return;
        }
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
        normalise();
    }

    std::string intPart() const {
        if (intDigits <= 0) return {};
        // normalise stripped the trailing zeros, so they are restored up to the point: digits "1"
        // with intDigits 3 gives "100".
        std::string s = digits.substr(0, size_t(std::min<int>(intDigits, int(digits.size()))));
        while (int(s.size()) < intDigits) s.push_back('0');
        return s;
    }

    // Exactly n decimal digits.
    std::string fracPart(int n) const {
        std::string s;
        for (int k = 0; k < n; ++k) {
            const int pos = intDigits + k;
            // Places outside the digits read as zero: 0.05 (digits "5", intDigits -1) gives "05"
            // for two digits.
            s.push_back(pos >= 0 && pos < int(digits.size()) ? digits[size_t(pos)] : '0');
        }
        return s;
    }
};

Decimal fromLongDouble(long double v) {
    Decimal d;
    // NaN and infinities come out as zero.
    if (!std::isfinite(v)) return d;
    d.neg = std::signbit(v);
    const long double a = std::fabs(v);
    // 15 significant digits, more only where the whole part needs them.
    int sig = 15;
    // Above 10^15 the whole part has more than 15 digits, so up to 19 are kept. Example: 1234.5
    // prints as "1.23450000000000e+03", giving intDigits 4 and digits that normalise to "12345".
    if (a >= 1e15L) sig = std::min(19, int(std::floor(std::log10(a))) + 1);
    char buf[80];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
    std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp = std::stoi(s.substr(e + 1));
    for (char c : mant)
        if (c != '.') d.digits.push_back(c);
    d.intDigits = exp + 1;
    d.normalise();
    return d;
}

Decimal fromMoney(const Money& m) {
    Decimal d;
    QString s = m.toString();
    if (s.startsWith(u'-')) {
        d.neg = true;
        s.remove(0, 1);
    }
    const int dot = int(s.indexOf(u'.'));
    const std::string all = s.toStdString();
    if (dot < 0) {
        d.digits = all;
        d.intDigits = int(all.size());
    } else {
        d.digits = all.substr(0, size_t(dot)) + all.substr(size_t(dot) + 1);
        d.intDigits = dot;
    }
    d.normalise();
    return d;
}

// One section of a mask, split into its placeholders and literal texts.
struct Token {
    enum Kind { Zero, Hash, Literal } kind;
    QString text;  // literal text
};

struct Section {
    std::vector<Token> intTokens;   // before the decimal point
    std::vector<Token> fracTokens;  // after it
    bool thousands = false;
    bool hasPoint = false;
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int maxDecimals = 0;
    int minDecimals = 0;
};

// Splits on ";" only outside single or double quotes. The quotes stay in the section for
// parseSection.
std::vector<QString> splitSections(const QString& mask) {
    std::vector<QString> out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

Section parseSection(const QString& s) {
    Section sec;
    std::vector<Token>* target = &sec.intTokens;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        // Quoted text becomes one literal without its quotes. An unclosed quote runs to the end of
        // the section.
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            QString lit;
            while (j < n && s[j] != c) lit += s[j++];
            target->push_back({Token::Literal, lit});
            i = j;
        } else if (c == u'0' || c == u'#') {
            target->push_back({c == u'0' ? Token::Zero : Token::Hash, {}});
        } else if (c == u'.' && !sec.hasPoint) {
            sec.hasPoint = true;
            target = &sec.fracTokens;
        } else if (c == u',') {
            // A comma before the point turns on grouping; after it, the comma is dropped.
            if (target == &sec.intTokens) sec.thousands = true;
        } else {
            target->push_back({Token::Literal, QString(c)});
        }
    }
    bool seenZero = false;
    for (const Token& t : sec.intTokens) {
        if (t.kind == Token::Literal) continue;
        ++sec.intPlaceholders;
        if (t.kind == Token::Zero) seenZero = true;
        // Each placeholder from the first 0 onward must show a digit: "#0#" has three placeholders
        // and a minimum of two digits.
        if (seenZero) ++sec.minIntDigits;
    }
    int pos = 0;
    for (const Token& t : sec.fracTokens) {
        if (t.kind == Token::Literal) continue;
        ++pos;
        // The last 0 sets the fewest decimals and the placeholder count sets the most, so "0.0#"
        // shows one or two.
        if (t.kind == Token::Zero) sec.minDecimals = pos;
    }
    sec.maxDecimals = pos;
    return sec;
}

QString render(const Section& sec, const Decimal& d, bool withSign) {
    QString out;
    if (withSign && d.neg && !d.isZero()) out += u'-';

    // Integer part: placeholders are filled from the right; the first placeholder also takes
    // every higher digit. Thousands separators go between groups of three.
    std::string digits = d.intPart();
    while (int(digits.size()) < sec.minIntDigits) digits.insert(digits.begin(), '0');
    const int len = int(digits.size());
    int placeholderIndex = 0;  // counted from the left
    bool emitted = false;
    auto emitDigit = [&](int posFromRight) {
        const char c = digits[size_t(len - 1 - posFromRight)];
        if (emitted && sec.thousands && posFromRight % 3 == 2) out += u',';
        out += QChar(c);
        emitted = true;
    };
    for (const Token& t : sec.intTokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        // Example: "#,##0" with 1234 has four placeholders. The first gets place 3, the others get
        // places 2, 1 and 0, and a comma goes before place 2 (2 mod 3), giving "1,234". A
        // placeholder left of every digit prints nothing.
        const int posFromRight = sec.intPlaceholders - 1 - placeholderIndex;
        if (placeholderIndex == 0) {
            for (int p = len - 1; p > posFromRight; --p) emitDigit(p);
        }
        if (posFromRight < len) emitDigit(posFromRight);
        ++placeholderIndex;
    }
    if (sec.intPlaceholders == 0) {
        // A mask without integer placeholders still shows the whole part.
        for (int p = len - 1; p >= 0; --p) emitDigit(p);
    }

    // Fraction: rounded to the most decimals, trailing zeros dropped down to the fewest.
    std::string frac = d.fracPart(sec.maxDecimals);
    int shown = sec.maxDecimals;
    while (shown > sec.minDecimals && frac[size_t(shown - 1)] == '0') --shown;
    // The point is written only before the first digit shown, so "0.##" shows 2.0 as "2", while
    // literals after the point still print.
    if (sec.hasPoint) {
        int k = 0;
        bool pointDone = false;
        for (const Token& t : sec.fracTokens) {
            if (t.kind == Token::Literal) {
                out += t.text;
                continue;
            }
            if (k < shown) {
                if (!pointDone) {
                    out += u'.';
                    pointDone = true;
                }
                out += QChar(frac[size_t(k)]);
            }
            ++k;
        }
    }
    return out;
}

QString formatDecimal(const QString& mask, Decimal d) {
    const std::vector<QString> parts = splitSections(mask);
    Section sec = parseSection(parts[0]);
    // The negative section is chosen by the unrounded sign and writes no "-" itself; its literals
    // carry any sign.
    const bool negative = d.neg && !d.isZero();
    bool withSign = true;
    if (negative && parts.size() >= 2 && !parts[1].isEmpty()) {
        sec = parseSection(parts[1]);
        withSign = false;
    }
    Decimal r = d;
    r.round(sec.maxDecimals);
    // The zero section applies when the value rounds to zero under the section already chosen, and
    // it then rounds the original value to its own decimals.
    if (r.isZero() && parts.size() >= 3 && !parts[2].isEmpty()) {
        sec = parseSection(parts[2]);
        r = d;
        r.round(sec.maxDecimals);
        withSign = false;
    }
    return render(sec, r, withSign);
}

QString formatNDecimal(Decimal d, int decimals) {
    if (decimals < 0) decimals = 0;
    // Example: 1234567.891 with 2 gives "1,234,567.89", and a value below one shows "0" before the
    // point.
    d.round(decimals);
    QString out;
    if (d.neg && !d.isZero()) out += u'-';
    std::string ip = d.intPart();
    if (ip.empty()) ip = "0";
    const int len = int(ip.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += u',';
        out += QChar(ip[size_t(i)]);
    }
    if (decimals > 0) {
        out += u'.';
        out += QString::fromStdString(d.fracPart(decimals));
    }
    return out;
}

}  // namespace

QString formatFloat(const QString& mask, long double value) { return formatDecimal(mask, fromLongDouble(value)); }

QString formatFloat(const QString& mask, const Money& value) { return formatDecimal(mask, fromMoney(value)); }

QString formatN(long double value, int decimals) { return formatNDecimal(fromLongDouble(value), decimals); }

QString formatN(const Money& value, int decimals) { return formatNDecimal(fromMoney(value), decimals); }

QString decimalText15(long double value) {
    const Decimal d = fromLongDouble(value);
    if (d.isZero()) return QStringLiteral("0");
    QString out;
    if (d.neg) out += u'-';
    const std::string ip = d.intPart();
    out += ip.empty() ? QStringLiteral("0") : QString::fromStdString(ip);
    // Writes every digit of the 15-digit form: 0.05 has digits "5" and intDigits -1, so two
    // decimals, "0.05".
    const int fracLen = int(d.digits.size()) - d.intDigits;
    if (fracLen > 0) {
        out += u'.';
        out += QString::fromStdString(d.fracPart(fracLen));
    }
    return out;
}

QString cutAfterFirstDecimal(const QString& text) {
    const int dot = int(text.indexOf(u'.'));
    if (dot < 0) return text;
    // Cuts without rounding: "12.345" becomes "12.3". With "." last, left returns the whole text.
    return text.left(dot + 2);
}

long double wholePart15(long double value) {
    if (!std::isfinite(value)) return value;
    char buf[80];
    // Rounds to 15 significant digits before truncating, so a value below a whole number by less
    // than that precision, such as 2.99999999999999999, gives 3 rather than 2.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    long double r = 0;
    std::from_chars(buf, res.ptr, r);
    return std::trunc(r);
}

bool tryParseFloat(const QString& text, long double& out) {
    const QString t = text.trimmed();
    const int n = int(t.size());
    int i = 0;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
        bool anyExp = false;
        for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i) anyExp = true;
        if (!anyExp) return false;
    }
    if (i != n) return false;
    std::string s = t.toStdString();
    // from_chars takes no leading "+", so it is removed once the syntax check has passed.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    long double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // A value that from_chars reports as out of range, or that comes out infinite, is refused, and
    // out is left as it was.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace numfmt
