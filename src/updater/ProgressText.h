#pragma once

#include <QString>

namespace updater {

// The texts the window shows while a file arrives. Numbers use the
// workstation's decimal separator (the default QLocale) and no grouping.

// `ValorAtual` * 100 / `ValorMaximo`, rounded to a whole number, followed by
// "%": "60%". An unknown or zero maximum gives "0%".
QString RetornaPorcentagem(double ValorAtual, double ValorMaximo);

// `ValorAtual` / 1024 / 1024 with three decimals followed by " KBs":
// 1 048 576 bytes give "1,000 KBs" on a Brazilian workstation. The figure is
// in megabytes; the unit has always read "KBs" and cashiers know it so.
QString RetornaKiloBytes(double ValorAtual);

} // namespace updater
