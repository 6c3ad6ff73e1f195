#include "platform/nfe/NfeWebServiceTypes.h"

#include <array>
#include <utility>

namespace pdv {

namespace {

constexpr std::array<std::pair<NfeService, const char*>, 6> kServiceNames{{
    {NfeService::StatusServico, "NfeStatusServico"},
    {NfeService::Autorizacao, "NfeAutorizacao"},
    {NfeService::RetAutorizacao, "NfeRetAutorizacao"},
    {NfeService::ConsultaProtocolo, "NfeConsultaProtocolo"},
    {NfeService::Inutilizacao, "NfeInutilizacao"},
    {NfeService::RecepcaoEvento, "RecepcaoEvento"},
}};

} // namespace

QString nfeServiceName(NfeService service)
{
    for (const auto& [value, name] : kServiceNames) {
        if (value == service)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<NfeService> nfeServiceFromName(const QString& name)
{
    for (const auto& [value, text] : kServiceNames) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QString nfeLayoutVersion(NfeLayout layout)
{
    return layout == NfeLayout::V400 ? QStringLiteral("4.00") : QStringLiteral("3.10");
}

} // namespace pdv
