#pragma once

namespace pdv {

// Makes Qt follow the program's number and date formats for the whole
// process. Call it once at start-up, before any window is built.
//
// What it does: QLocale::setDefault(Portuguese, Brazil). From then on every
// default-constructed QLocale, QString::arg with "%L1", QDoubleSpinBox,
// QDateEdit and the item views show "1.234,56" and "31/12/2024", and
// QLocale().toDouble() reads that form.
//
// What it cannot do: QString::number, QString::arg without "L",
// QString::toDouble and QByteArray::number are locale-independent by design
// in Qt and keep "1234.56". Texts for people therefore come from
// FormatFloat / FormatDate, and typed numbers are read with ParseDouble /
// ParseCurrency, which take their separators from FormatSettings.
// The C library's LC_NUMERIC is left as "C" on purpose: Qt and the database
// client expect it.
void ApplyProcessFormats();

} // namespace pdv
