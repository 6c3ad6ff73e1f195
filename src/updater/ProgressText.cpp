/*
 * Turns byte counts into the percentage and size texts shown during a download.
 */
#include "updater/ProgressText.h"

#include <QLocale>

#include <cmath>

namespace updater {

namespace {

QLocale workstationNumbers()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString RetornaPorcentagem(double ValorAtual, double ValorMaximo)
{
    // A maximum of -1, an unknown length, takes the 0.0 branch; 50 of 200 gives 25.
    const double percent = ValorMaximo > 0 ? ValorAtual * 100.0 / ValorMaximo : 0.0;
    return workstationNumbers().toString(std::round(percent), 'f', 0) + QLatin1Char('%');
}

QString RetornaKiloBytes(double ValorAtual)
{
    return workstationNumbers().toString(ValorAtual / 1024.0 / 1024.0, 'f', 3) + QStringLiteral(" KBs");
}

} // namespace updater
