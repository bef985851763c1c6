/*
 * Implements SlipSetRun's helpers: integer reading of settings with a default, the current kind
 * from the queue's first character, logical-to-device coordinate mapping, and the kind colours and
 * titles.
 */
#include "print/slipset/slipset_state.h"

#include "platform/print_units.h"
#include "print/slip_blocks.h"
#include "slip/calc.h"

// E.g. "  12" gives 12 and "-3" gives -3, while "", "+", "12a" or a number too large for toInt
// give def.
int slipsetInt(const QString& text, int def) {
    // Leading blanks are skipped as the platform's integer reader skips them; anything after
    // the digits makes the value invalid.
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    const QString t = text.mid(i);
    if (t.isEmpty()) return def;
    int j = 0;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) j = 1;
    if (j >= t.size()) return def;
    for (int k = j; k < t.size(); ++k)
        if (t.at(k) < QLatin1Char('0') || t.at(k) > QLatin1Char('9')) return def;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : def;
}

// An empty queue or a non-digit first character gives kind 0, for which kindColour returns 0.
int SlipSetRun::kind() const {
    if (KIND_QUEUE.isEmpty()) return 0;
    const QChar c = KIND_QUEUE.at(0);
    return c.isDigit() ? c.digitValue() : 0;
}

// Device x is factor times logical x plus addDevice plus origin, truncated once at the end: factor
// 2, x 250 and origin 10 give 510.
int SlipSetRun::X(long double x, long double addDevice) const {
    return printunits::truncToInt(static_cast<long double>(X_FACTOR) * x + addDevice + X_ORIGIN);
}

int SlipSetRun::Y(long double y, long double addDevice) const {
    return printunits::truncToInt(static_cast<long double>(Y_FACTOR) * y + addDevice + Y_ORIGIN);
}

// W and H scale lengths only; no origin is added.
int SlipSetRun::W(long double w) const { return printunits::truncToInt(static_cast<long double>(X_FACTOR) * w); }
int SlipSetRun::H(long double h) const { return printunits::truncToInt(static_cast<long double>(Y_FACTOR) * h); }

int SlipSetRun::iniInt(const QString& key, int def) const { return slipsetInt(ini(key), def); }

long double SlipSetRun::iniMM(const QString& key) const { return STR_TO_FLOAT_DEF(ini(key), 0); }

int SlipSetRun::defaultKindColour(int kind) {
    switch (kind) {
    case 1: return 0x008000;
    case 2: return 0x800000;
    case 3: return 0x4080FF;
    case 4: return 0x000000;
    case 5: return 0x800000;
    case 6: return 0x008000;
    default: return 0;
    }
}

int SlipSetRun::kindColour(int kind) const {
    static const char16_t* const keys[] = {u"[納品書色]=", u"[請求書色]=", u"[受領書色]=",
                                           u"[伝票控色]=", u"[発注書色]=", u"[見積依頼書色]="};
    // Kinds outside 1 to 6 get 0 without reading a setting; the others read their own key with the
    // built-in colour as default.
    if (kind < 1 || kind > 6) return 0;
    return iniInt(QString::fromUtf16(keys[kind - 1]), defaultKindColour(kind));
}

QString SlipSetRun::kindTitle(int kind) const { return SlipBlocks::caption(s(), d(), kind); }
