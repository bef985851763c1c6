#pragma once
// Older products' files written by the tests from their formats: CP932 lines ended by CR LF.
#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/cp932.h"

namespace convtest {

inline void writeOld(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// An invoice file: 13 header lines, then the detail-row lines.
inline QStringList invoice(const QString& name, const QString& date, const QStringList& rows,
                           const QString& name2 = QStringLiteral("本店"), const QString& zip = QStringLiteral("100-0001"),
                           const QString& tax = QStringLiteral("0")) {
    QStringList l{name,
                  QStringLiteral("東京都千代田区"),
                  QStringLiteral("1-2-3"),
                  zip,
                  date,
                  name2,
                  QStringLiteral("(unused)"),
                  QStringLiteral("御中"),
                  QStringLiteral("03-1234-5678"),
                  tax,
                  QStringLiteral("(unused)"),
                  QStringLiteral("佐藤"),
                  QStringLiteral("A-77")};
    return l + rows;
}

// An estimate file: line 1 the name, 15 and 16 the tax marks, 18 the rounding, rows from line
// 21 (".qvm") or 28 (".115").
inline QStringList estimate(const QString& name, const QString& l15, const QString& l16, const QString& l18,
                            const QStringList& rows, bool is115) {
    QStringList l{name};
    while (l.size() < 14) l << QStringLiteral("x");
    l << l15 << l16 << QStringLiteral("x") << l18 << QStringLiteral("x") << QStringLiteral("x");
    if (is115)
        for (int i = 21; i <= 27; ++i) l << QStringLiteral("skip%1").arg(i);
    return l + rows;
}

}  // namespace convtest
