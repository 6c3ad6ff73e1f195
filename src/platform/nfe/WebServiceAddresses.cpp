#include "platform/nfe/WebServiceAddresses.h"

#include "platform/nfe/WebServiceAddressTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pdv {

namespace {

// IBGE state codes. Part of every access key and protocol: never renumber.
constexpr std::array<std::pair<const char*, const char*>, 27> kStateCodes{{
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
    {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
    {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
    {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
    {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
}};

} // namespace

QString WebServiceAddresses::authoriser(const QString& uf, NfeLayout layout)
{
    const QString state = uf.trimmed().toUpper();
    for (const StateAuthoriserRow& row : stateAuthoriserRows()) {
        if (row.layout == layout && state == QLatin1String(row.uf))
            return QString::fromLatin1(row.authoriser);
    }
    return {};
}

QString WebServiceAddresses::address(const QString& uf, NfeEnvironment environment,
                                     NfeLayout layout, NfeService service)
{
    const QString authority = authoriser(uf, layout);
    if (authority.isEmpty())
        return {};
    for (const AuthoriserAddressRow& row : authoriserAddressRows()) {
        if (row.layout == layout && row.environment == environment && row.service == service
            && authority == QLatin1String(row.authoriser))
            return QString::fromLatin1(row.url);
    }
    return {};
}

QString WebServiceAddresses::address(const QString& uf, NfeEnvironment environment,
                                     NfeLayout layout, NfeService service,
                                     const WebServiceAddressOverrides& overrides)
{
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (nfeServiceFromName(it.key().trimmed()) == service && !it.value().trimmed().isEmpty())
            return it.value().trimmed();
    }
    return address(uf, environment, layout, service);
}

bool WebServiceAddresses::authorisesSynchronously(const QString& uf, NfeLayout layout)
{
    const QString authority = authoriser(uf, layout);
    if (authority.isEmpty())
        return false;
    return std::any_of(synchronousAuthoriserRows().begin(), synchronousAuthoriserRows().end(),
                       [&](const SynchronousAuthoriserRow& row) {
                           return row.layout == layout && authority == QLatin1String(row.authoriser);
                       });
}

QString WebServiceAddresses::stateCode(const QString& uf)
{
    const QString state = uf.trimmed().toUpper();
    for (const auto& [name, code] : kStateCodes) {
        if (state == QLatin1String(name))
            return QString::fromLatin1(code);
    }
    return {};
}

QStringList WebServiceAddresses::states()
{
    QStringList codes;
    codes.reserve(int(kStateCodes.size()));
    for (const auto& entry : kStateCodes)
        codes << QString::fromLatin1(entry.first);
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace pdv
