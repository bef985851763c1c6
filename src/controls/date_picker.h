#pragma once
// Date boxes take typed digits after a click as they do after Tab: the click selects the part
// (year, month or day) under the pointer, so the next digits replace it. Without this the
// click only places a caret inside the full date, and a digit typed there would make the
// date invalid and be dropped.
class QDateTimeEdit;

void SelectPartOnClick(QDateTimeEdit* edit);
