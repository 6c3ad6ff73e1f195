#pragma once

#include <QString>
#include <QStringView>

namespace pdv {

// Check digits of the Brazilian taxpayer numbers (modulo 11; a remainder
// below 2 gives the digit 0, otherwise 11 - remainder). Numbers made of one
// repeated digit ("111.111.111-11") pass, as they pass the arithmetic: the
// registration rules never refused them.
//
// Since July 2026 the Receita Federal issues alphanumeric CNPJs: twelve
// characters of [0-9A-Z] and two numeric check digits (Instrução Normativa
// RFB 2.229/2024; Nota Técnica COCAD/SUARA/RFB 49/2024). Every character
// counts by its ASCII code minus 48, so digits keep their value, "A" is 17
// and "Z" is 42, and a numeric CNPJ has the check digits it always had. The
// access key of the fiscal documents, which carries the CNPJ, takes its
// check digit by the same rule (NT Conjunta 2025.001, CNPJ alfanumérico).

// The modulo 11 check digit of `text` with the weights 2 to 9 from the
// right, restarting at 2 after 9 (the CNPJ's and the access key's
// weights), each character valued by its ASCII code minus 48. -1 when
// `text` is empty or holds a character outside [0-9A-Z].
int Modulo11CheckDigit(QStringView text);

// 11 digits, or exactly "999.999.999-99"; any other form (blanks, missing
// or misplaced punctuation, letters) is false.
bool IsValidCpf(const QString& text);
// 14 characters, or exactly "XX.XXX.XXX/XXXX-99": twelve of [0-9A-Z] (in
// either case, read as upper case) and two check digits. Any other form is
// false.
bool IsValidCnpj(const QString& text);

// The CNPJ as stored and written in the fiscal documents: its letters
// (upper case) and digits, without punctuation ("12.abc.345/01DE-35" ->
// "12ABC34501DE35").
QString CnpjCharacters(const QString& text);
// "12.ABC.345/01DE-35": the mask over CnpjCharacters when they are 14;
// otherwise the text as given, trimmed, so nothing typed is lost.
QString FormatCnpj(const QString& text);

} // namespace pdv
