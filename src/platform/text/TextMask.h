#pragma once

#include <QString>

namespace pdv {

// The characters of `text` laid into the "#" places of an edit mask, the
// mask's other characters kept as they stand: "12345678" with "#####-###"
// gives "12345-678". Any character fills a place (the new CNPJ carries
// letters), so the caller checks what the text may hold; places left over
// when the text is short stay out, characters left over are dropped.
QString ApplyMask(const QString& text, const QString& mask);

} // namespace pdv
