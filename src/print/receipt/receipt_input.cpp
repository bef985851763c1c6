// The proviso box of the receipts: the platform's text input box, replaceable for tests.
#include <QApplication>
#include <QInputDialog>

#include "print/receipt/receipt.h"

namespace receipt {
namespace {

QString defaultInput(const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("但し書き"),
                                               QStringLiteral("但し書き入力してください。"), QLineEdit::Normal,
                                               defaultText, &ok);
    // Cancel keeps the last proviso, as the input box of the platform returns its default.
    return ok ? text : defaultText;
}

ProvisoInput& current() {
    static ProvisoInput f = defaultInput;
    return f;
}

}  // namespace

ProvisoInput setProvisoInput(ProvisoInput f) {
    ProvisoInput previous = current();
    current() = f ? std::move(f) : ProvisoInput(defaultInput);
    return previous;
}

QString askProviso(const QString& defaultText) { return current()(defaultText); }

}  // namespace receipt
