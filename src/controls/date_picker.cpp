#include "controls/date_picker.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

class PartOnClick : public QObject {
public:
    PartOnClick(QDateTimeEdit* edit, QLineEdit* line) : QObject(edit), edit_(edit), line_(line) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == line_ && e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && !line_->hasSelectedText() &&
            !edit_->isReadOnly()) {
            // The press has placed the caret and made its part the current one; a dragged
            // selection is the user's own and stays.
            edit_->setSelectedSection(edit_->currentSection());
        }
        return false;
    }

private:
    QDateTimeEdit* edit_;
    QLineEdit* line_;
};

}  // namespace

void SelectPartOnClick(QDateTimeEdit* edit) {
    if (!edit) return;
    QLineEdit* line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!line) return;
    line->installEventFilter(new PartOnClick(edit, line));
}
