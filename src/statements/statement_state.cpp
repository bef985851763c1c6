// SEQ.SET and SEQ2.SET: the last statement and two options, saved at close.
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "statements/state_files.h"
#include "statements/statement.h"

namespace statements {

// Values are applied as they are read. A blank code or a month outside 1 to 12 stops the read
// partway, with the earlier values already set and no SEQ_CALL.
void StatementCore::SET_READ() {
    const std::optional<QList<KeyedLine>> lines = readKeyedLines(files::resolve(MYDOC_PATH, kSeqSet), seqSetKeys());
    if (!lines) return;
    QString code;
    bool custom = false;
    auto day = [](const QString& v, qint64& out) {
        // A day that is not a whole number leaves its field as it was.
        if (const std::optional<qint64> d = store::strictInt(v)) out = *d;
    };
    for (const KeyedLine& l : *lines) {
        switch (SeqKey(l.key)) {
        case SeqKey::Code:
            code = l.value;
            if (code.isEmpty()) return;
            break;
        case SeqKey::Month: {
            const std::optional<qint64> m = store::strictInt(l.value);
            if (!m || *m < 1 || *m > 12) return;
            SEL_MONTH = int(*m);
            break;
        }
        case SeqKey::Custom:
            if (l.value == QLatin1String("1")) custom = true;
            break;
        case SeqKey::Custom1: day(l.value, DTP1); break;
        case SeqKey::Custom2: day(l.value, DTP2); break;
        case SeqKey::Pay1: day(l.value, DTP5); break;
        case SeqKey::Issue1: day(l.value, DTP6); break;
        case SeqKey::Kuri: setKuriChk(l.value == QLatin1String("1")); break;
        case SeqKey::Pay: CheckBox1 = l.value == QLatin1String("1"); break;
        case SeqKey::Issue: DATE_CHECK = l.value == QLatin1String("1"); break;
        // A year that differs from BEGIN_TXT switches the fiscal year through NENDO_HENKOU. On
        // failure the read ends: the no-data notice follows NENDO_HENKOU's own notice, and a year
        // whose first four characters are not a number ends it without any notice.
        case SeqKey::Year:
            if (!l.value.isEmpty() && l.value != BEGIN_TXT) {
                bool silent = false;
                if (!NENDO_HENKOU(l.value, &silent)) {
                    if (!silent) dialogs::notice(QStringLiteral("データがありません。"), QStringLiteral("SEQ"));
                    return;
                }
            }
            break;
        }
    }
    // CUSTOM_DATE is only set here, never cleared, so a saved 0 keeps the current setting.
    if (custom) CUSTOM_DATE = true;
    SEQ_CALL(code);
}

void StatementCore::SET_READ2() {
    const std::optional<QList<KeyedLine>> lines =
        readKeyedLines(files::resolve(MYDOC_PATH, kSeq2Set), {QStringLiteral("[繰越]="), QStringLiteral("[支払日]=")});
    if (!lines) return;
    for (const KeyedLine& l : *lines) {
        // Key 0 is the first key given, the carry-over option; any other key sets CheckBox1.
        if (l.key == 0) setKuriChk(l.value == QLatin1String("1"));
        else CheckBox1 = l.value == QLatin1String("1");
    }
}

// Writes the same fields that SET_READ restores, in one file write; the result is whether that
// write succeeded.
bool StatementCore::SET_HOZON() const {
    SeqSetValues v;
    v.code = KCODE;
    v.month = SEL_MONTH;
    v.custom = CUSTOM_DATE;
    v.dtp1 = DTP1;
    v.dtp2 = DTP2;
    v.kuri = KURI_CHK;
    v.pay = CheckBox1;
    v.dtp5 = DTP5;
    v.issue = DATE_CHECK;
    v.dtp6 = DTP6;
    v.year = BEGIN_TXT;
    return files::writeLines(files::resolve(MYDOC_PATH, kSeqSet), seqSetLines(v));
}

bool StatementCore::SET_HOZON2() const {
    return files::writeLines(files::resolve(MYDOC_PATH, kSeq2Set), seq2SetLines(KURI_CHK, CheckBox1));
}

}  // namespace statements
