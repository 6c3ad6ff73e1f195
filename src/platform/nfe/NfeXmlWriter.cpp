#include "platform/nfe/NfeXmlWriter.h"

#include "platform/nfe/NfeFieldFormat.h"

#include <QXmlStreamWriter>

namespace pdv {

namespace F = NfeFieldFormat;

namespace {

const QString kSemGtin = QStringLiteral("SEM GTIN");

// State registration: the word "ISENTO" stays, anything else becomes digits.
QString registration(const QString& ie)
{
    if (ie.trimmed().compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ISENTO");
    return F::digits(ie);
}

// Four-place amounts where the layout takes up to four decimals (vAliqProd).
QString fourPlaces(Currency amount)
{
    QString text = F::unitValue(amount);
    text.chop(6);
    return text;
}

bool roundsToZero(Currency amount)
{
    return F::money(amount) == QLatin1String("0.00");
}

bool rateIsZero(double percent)
{
    return F::rate(percent) == QLatin1String("0.00");
}

// Serialises one document; one instance per write.
class Emitter {
public:
    Emitter(QXmlStreamWriter& xml, NfeLayout layout) : m_xml(xml), m_v4(layout == NfeLayout::V400) {}

    void document(const NfeDocument& d, const NfeAccessKey& key);
    void supplement(const NfeSupplement& s);

private:
    void ide(const NfeIdentification& ide, const NfeAccessKey& key);
    void issuer(const NfeIssuer& group);
    void dest(const NfeRecipient& dest);
    void address(const char* group, const NfeAddress& a, bool isIssuer);
    void item(const NfeItem& item, int number, int model);
    void product(const NfeProduct& p);
    void icms(const NfeIcms& icms);
    void icmsOwn(const NfeIcms& icms, bool withReduction);
    void icmsSubstitution(const NfeIcms& icms);
    void icmsRetained(const NfeIcms& icms);
    void ipi(const NfeIpi& ipi);
    void contribution(const char* tax, const NfeContribution& c);
    void ibsCbs(const NfeIbsCbs& g);
    void ibsCbsSphere(const char* group, const char* rateTag, double rate, double reduction, double effective,
                      const char* valueTag, Currency value);
    void totals(const NfeTotals& t);
    void ibsCbsTotals(const NfeIbsCbsTotals& t);
    void transport(const NfeTransport& t);
    void payments(const NfeDocument& d);
    void additional(const NfeDocument& d);
    void technicalResponsible(const NfeTechnicalResponsible& r);

    void start(const char* name) { m_xml.writeStartElement(QLatin1String(name)); }
    void end() { m_xml.writeEndElement(); }
    void raw(const char* name, const QString& value) { m_xml.writeTextElement(QLatin1String(name), value); }
    void text(const char* name, const QString& value) { raw(name, F::text(value)); }
    void optionalText(const char* name, const QString& value)
    {
        const QString t = F::text(value);
        if (!t.isEmpty())
            raw(name, t);
    }
    void optionalDigits(const char* name, const QString& value)
    {
        const QString d = F::digits(value);
        if (!d.isEmpty())
            raw(name, d);
    }
    void number(const char* name, qint64 value) { raw(name, QString::number(value)); }
    void money(const char* name, Currency value) { raw(name, F::money(value)); }
    void optionalMoney(const char* name, Currency value)
    {
        if (!roundsToZero(value))
            money(name, value);
    }
    void rate(const char* name, double value) { raw(name, F::rate(value)); }
    void optionalRate(const char* name, double value)
    {
        if (!rateIsZero(value))
            rate(name, value);
    }

    QXmlStreamWriter& m_xml;
    bool m_v4;
};

void Emitter::document(const NfeDocument& d, const NfeAccessKey& key)
{
    m_xml.writeStartElement(QStringLiteral("NFe"));
    m_xml.writeDefaultNamespace(QLatin1String(NfeXmlWriter::Namespace));
    start("infNFe");
    m_xml.writeAttribute(QStringLiteral("versao"), m_v4 ? QStringLiteral("4.00") : QStringLiteral("3.10"));
    m_xml.writeAttribute(QStringLiteral("Id"), key.documentId());
    ide(d.ide, key);
    issuer(d.issuer);
    if (d.dest)
        dest(*d.dest);
    for (int i = 0; i < d.items.size(); ++i)
        item(d.items[i], i + 1, d.ide.mod);
    totals(d.total);
    transport(d.transp);
    payments(d);
    additional(d);
    if (m_v4 && d.infRespTec)
        technicalResponsible(*d.infRespTec);
    end();
    if (d.supplement)
        supplement(*d.supplement);
    end();
}

void Emitter::ide(const NfeIdentification& ide, const NfeAccessKey& key)
{
    start("ide");
    number("cUF", ide.cUF);
    raw("cNF", F::padded(ide.cNF, 8));
    text("natOp", ide.natOp);
    if (!m_v4)
        number("indPag", ide.indPag);
    number("mod", ide.mod);
    number("serie", ide.serie);
    number("nNF", ide.nNF);
    raw("dhEmi", F::dateTime(ide.dhEmi));
    number("tpNF", ide.tpNF);
    number("idDest", ide.idDest);
    raw("cMunFG", F::padded(ide.cMunFG, 7));
    number("tpImp", ide.tpImp);
    number("tpEmis", ide.tpEmis);
    number("cDV", key.cDV());
    number("tpAmb", ide.tpAmb);
    number("finNFe", ide.finNFe);
    number("indFinal", ide.indFinal);
    number("indPres", ide.indPres);
    if (m_v4 && ide.indPres != 0)
        number("indIntermed", ide.intermediary ? 1 : 0);
    number("procEmi", ide.procEmi);
    text("verProc", ide.verProc);
    if (ide.tpEmis != 1 && ide.dhCont.isValid()) {
        raw("dhCont", F::dateTime(ide.dhCont));
        text("xJust", ide.xJust);
    }
    end();
}

void Emitter::address(const char* group, const NfeAddress& a, bool isIssuer)
{
    start(group);
    text("xLgr", a.xLgr);
    text("nro", a.nro);
    optionalText("xCpl", a.xCpl);
    text("xBairro", a.xBairro);
    raw("cMun", F::padded(a.cMun, 7));
    text("xMun", a.xMun);
    text("UF", a.UF);
    if (isIssuer || a.CEP > 0)
        raw("CEP", F::padded(a.CEP, 8));
    if (a.cPais > 0)
        number("cPais", a.cPais);
    optionalText("xPais", a.xPais);
    optionalDigits("fone", a.fone);
    end();
}

void Emitter::issuer(const NfeIssuer& group)
{
    start("emit");
    raw("CNPJ", F::cnpj(group.CNPJ));
    text("xNome", group.xNome);
    optionalText("xFant", group.xFant);
    address("enderEmit", group.enderEmit, true);
    raw("IE", registration(group.IE));
    number("CRT", group.CRT);
    end();
}

void Emitter::dest(const NfeRecipient& dest)
{
    start("dest");
    const bool foreign = !F::text(dest.idEstrangeiro).isEmpty()
        || dest.enderDest.UF.trimmed().compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0;
    if (!F::cnpj(dest.CNPJ).isEmpty())
        raw("CNPJ", F::cnpj(dest.CNPJ));
    else if (!F::digits(dest.CPF).isEmpty() || !foreign)
        raw("CPF", F::digits(dest.CPF));
    else
        raw("idEstrangeiro", F::text(dest.idEstrangeiro));
    optionalText("xNome", dest.xNome);
    const NfeAddress& a = dest.enderDest;
    const bool hasAddress = !F::text(a.xLgr).isEmpty() || !F::text(a.nro).isEmpty()
        || !F::text(a.xBairro).isEmpty() || !F::text(a.xMun).isEmpty();
    if (hasAddress)
        address("enderDest", a, false);
    number("indIEDest", dest.indIEDest);
    optionalDigits("IE", dest.IE);
    optionalText("email", dest.email);
    end();
}

void Emitter::item(const NfeItem& item, int number, int model)
{
    start("det");
    m_xml.writeAttribute(QStringLiteral("nItem"), QString::number(number));
    product(item.prod);
    start("imposto");
    money("vTotTrib", item.vTotTrib);
    icms(item.icms);
    if (item.ipi && model != 65)
        ipi(*item.ipi);
    if (item.pis)
        contribution("PIS", *item.pis);
    if (item.cofins)
        contribution("COFINS", *item.cofins);
    if (m_v4 && item.ibsCbs)
        ibsCbs(*item.ibsCbs);
    end();
    optionalText("infAdProd", item.infAdProd);
    end();
}

void Emitter::product(const NfeProduct& p)
{
    const auto gtin = [this](const QString& value) {
        const QString code = F::text(value);
        return code.isEmpty() && m_v4 ? kSemGtin : code;
    };
    start("prod");
    text("cProd", p.cProd);
    raw("cEAN", gtin(p.cEAN));
    text("xProd", p.xProd);
    raw("NCM", F::digits(p.NCM));
    optionalDigits("CEST", p.CEST);
    raw("CFOP", F::digits(p.CFOP));
    text("uCom", p.uCom);
    raw("qCom", F::quantity(p.qCom));
    raw("vUnCom", F::unitValue(p.vUnCom));
    money("vProd", p.vProd);
    raw("cEANTrib", gtin(p.cEANTrib));
    text("uTrib", p.uTrib);
    raw("qTrib", F::quantity(p.qTrib));
    raw("vUnTrib", F::unitValue(p.vUnTrib));
    optionalMoney("vFrete", p.vFrete);
    optionalMoney("vSeg", p.vSeg);
    optionalMoney("vDesc", p.vDesc);
    optionalMoney("vOutro", p.vOutro);
    number("indTot", p.indTot);
    end();
}

void Emitter::icmsOwn(const NfeIcms& icms, bool withReduction)
{
    number("modBC", icms.modBC);
    if (withReduction)
        rate("pRedBC", icms.pRedBC);
    money("vBC", icms.vBC);
    rate("pICMS", icms.pICMS);
    money("vICMS", icms.vICMS);
}

void Emitter::icmsSubstitution(const NfeIcms& icms)
{
    number("modBCST", icms.modBCST);
    optionalRate("pMVAST", icms.pMVAST);
    optionalRate("pRedBCST", icms.pRedBCST);
    money("vBCST", icms.vBCST);
    rate("pICMSST", icms.pICMSST);
    money("vICMSST", icms.vICMSST);
}

void Emitter::icmsRetained(const NfeIcms& icms)
{
    if (roundsToZero(icms.vBCSTRet) && roundsToZero(icms.vICMSSTRet))
        return;
    if (m_v4 && rateIsZero(icms.pST))
        return;
    money("vBCSTRet", icms.vBCSTRet);
    if (m_v4)
        rate("pST", icms.pST);
    money("vICMSSTRet", icms.vICMSSTRet);
}

void Emitter::icms(const NfeIcms& icms)
{
    const auto hasOwn = [&] { return !roundsToZero(icms.vBC) || !roundsToZero(icms.vICMS); };
    const auto own90 = [&] {
        // ICMS90 and ICMSSN900 put the optional reduction after vBC.
        number("modBC", icms.modBC);
        money("vBC", icms.vBC);
        optionalRate("pRedBC", icms.pRedBC);
        rate("pICMS", icms.pICMS);
        money("vICMS", icms.vICMS);
    };
    start("ICMS");
    const QString origin = QString::number(icms.orig);
    if (!icms.CSOSN.trimmed().isEmpty()) {
        const QString csosn = icms.CSOSN.trimmed();
        const QString group = csosn == QLatin1String("101") ? QStringLiteral("ICMSSN101")
            : QStringList{"102", "103", "300", "400"}.contains(csosn) ? QStringLiteral("ICMSSN102")
            : csosn == QLatin1String("201") ? QStringLiteral("ICMSSN201")
            : (csosn == QLatin1String("202") || csosn == QLatin1String("203")) ? QStringLiteral("ICMSSN202")
            : csosn == QLatin1String("500") ? QStringLiteral("ICMSSN500")
            : QStringLiteral("ICMSSN900");
        m_xml.writeStartElement(group);
        raw("orig", origin);
        raw("CSOSN", csosn);
        if (group == QLatin1String("ICMSSN101")) {
            rate("pCredSN", icms.pCredSN);
            money("vCredICMSSN", icms.vCredICMSSN);
        } else if (group == QLatin1String("ICMSSN201")) {
            icmsSubstitution(icms);
            rate("pCredSN", icms.pCredSN);
            money("vCredICMSSN", icms.vCredICMSSN);
        } else if (group == QLatin1String("ICMSSN202")) {
            icmsSubstitution(icms);
        } else if (group == QLatin1String("ICMSSN500")) {
            icmsRetained(icms);
        } else if (group == QLatin1String("ICMSSN900")) {
            if (hasOwn())
                own90();
            if (icms.hasSubstitution())
                icmsSubstitution(icms);
            if (!rateIsZero(icms.pCredSN) || !roundsToZero(icms.vCredICMSSN)) {
                rate("pCredSN", icms.pCredSN);
                money("vCredICMSSN", icms.vCredICMSSN);
            }
        }
        end();
        end();
        return;
    }

    const QString cst = icms.CST.trimmed();
    const QString group = QStringList{"00", "10", "20", "30", "51", "60", "70"}.contains(cst)
        ? QStringLiteral("ICMS") + cst
        : QStringList{"40", "41", "45", "50"}.contains(cst) ? QStringLiteral("ICMS40")
                                                            : QStringLiteral("ICMS90");
    m_xml.writeStartElement(group);
    raw("orig", origin);
    raw("CST", cst);
    if (group == QLatin1String("ICMS00")) {
        icmsOwn(icms, false);
    } else if (group == QLatin1String("ICMS10")) {
        icmsOwn(icms, false);
        icmsSubstitution(icms);
    } else if (group == QLatin1String("ICMS20")) {
        icmsOwn(icms, true);
    } else if (group == QLatin1String("ICMS30")) {
        icmsSubstitution(icms);
    } else if (group == QLatin1String("ICMS51")) {
        if (hasOwn()) {
            number("modBC", icms.modBC);
            optionalRate("pRedBC", icms.pRedBC);
            money("vBC", icms.vBC);
            rate("pICMS", icms.pICMS);
            money("vICMS", icms.vICMS);
        }
    } else if (group == QLatin1String("ICMS60")) {
        icmsRetained(icms);
    } else if (group == QLatin1String("ICMS70")) {
        icmsOwn(icms, true);
        icmsSubstitution(icms);
    } else if (group == QLatin1String("ICMS90")) {
        if (hasOwn())
            own90();
        if (icms.hasSubstitution())
            icmsSubstitution(icms);
    }
    end();
    end();
}

void Emitter::ipi(const NfeIpi& ipi)
{
    start("IPI");
    text("cEnq", ipi.cEnq);
    const QString cst = ipi.CST.trimmed();
    if (QStringList{"00", "49", "50", "99"}.contains(cst)) {
        start("IPITrib");
        raw("CST", cst);
        money("vBC", ipi.vBC);
        rate("pIPI", ipi.pIPI);
        money("vIPI", ipi.vIPI);
        end();
    } else {
        start("IPINT");
        raw("CST", cst);
        end();
    }
    end();
}

void Emitter::contribution(const char* tax, const NfeContribution& c)
{
    const QString name = QLatin1String(tax);
    const QString cst = c.CST.trimmed();
    const bool byRate = cst == QLatin1String("01") || cst == QLatin1String("02");
    const bool byQuantity = cst == QLatin1String("03");
    const bool notTaxed = QStringList{"04", "05", "06", "07", "08", "09"}.contains(cst);
    const QString group = name + (byRate ? QStringLiteral("Aliq")
                                  : byQuantity ? QStringLiteral("Qtde")
                                  : notTaxed ? QStringLiteral("NT")
                                             : QStringLiteral("Outr"));
    const auto rateForm = [&] {
        money("vBC", c.vBC);
        m_xml.writeTextElement(u'p' + name, F::rate(c.rate));
    };
    const auto quantityForm = [&] {
        raw("qBCProd", F::quantity(c.baseQuantity));
        raw("vAliqProd", fourPlaces(c.ratePerUnit));
    };
    m_xml.writeStartElement(name);
    m_xml.writeStartElement(group);
    raw("CST", cst);
    if (!notTaxed) {
        if (byRate)
            rateForm();
        else if (byQuantity || c.baseQuantity != 0)
            quantityForm();
        else
            rateForm();
        m_xml.writeTextElement(u'v' + name, F::money(c.value));
    }
    end();
    end();
}

void Emitter::ibsCbsSphere(const char* group, const char* rateTag, double rate, double reduction,
                           double effective, const char* valueTag, Currency value)
{
    start(group);
    raw(rateTag, F::rate(rate));
    if (!rateIsZero(reduction)) {
        start("gRed");
        raw("pRedAliq", F::rate(reduction));
        raw("pAliqEfet", F::rate(effective));
        end();
    }
    money(valueTag, value);
    end();
}

void Emitter::ibsCbs(const NfeIbsCbs& g)
{
    start("IBSCBS");
    raw("CST", g.CST.trimmed());
    raw("cClassTrib", g.cClassTrib.trimmed());
    if (g.taxed) {
        start("gIBSCBS");
        money("vBC", g.vBC);
        ibsCbsSphere("gIBSUF", "pIBSUF", g.pIBSUF, g.pRedAliq, g.pAliqEfetUF, "vIBSUF", g.vIBSUF);
        ibsCbsSphere("gIBSMun", "pIBSMun", g.pIBSMun, g.pRedAliq, g.pAliqEfetMun, "vIBSMun", g.vIBSMun);
        money("vIBS", g.vIBS);
        ibsCbsSphere("gCBS", "pCBS", g.pCBS, g.pRedAliq, g.pAliqEfetCBS, "vCBS", g.vCBS);
        end();
    }
    end();
}

void Emitter::ibsCbsTotals(const NfeIbsCbsTotals& t)
{
    const Currency none;
    start("IBSCBSTot");
    money("vBCIBSCBS", t.vBCIBSCBS);
    if (t.taxed) {
        start("gIBS");
        start("gIBSUF");
        money("vDif", none);
        money("vDevTrib", none);
        money("vIBSUF", t.vIBSUF);
        end();
        start("gIBSMun");
        money("vDif", none);
        money("vDevTrib", none);
        money("vIBSMun", t.vIBSMun);
        end();
        money("vIBS", t.vIBS);
        money("vCredPres", none);
        money("vCredPresCondSus", none);
        end();
        start("gCBS");
        money("vDif", none);
        money("vDevTrib", none);
        money("vCBS", t.vCBS);
        money("vCredPres", none);
        money("vCredPresCondSus", none);
        end();
    }
    end();
}

void Emitter::totals(const NfeTotals& t)
{
    start("total");
    start("ICMSTot");
    money("vBC", t.vBC);
    money("vICMS", t.vICMS);
    money("vICMSDeson", t.vICMSDeson);
    if (m_v4)
        money("vFCP", t.vFCP);
    money("vBCST", t.vBCST);
    money("vST", t.vST);
    if (m_v4) {
        money("vFCPST", t.vFCPST);
        money("vFCPSTRet", t.vFCPSTRet);
    }
    money("vProd", t.vProd);
    money("vFrete", t.vFrete);
    money("vSeg", t.vSeg);
    money("vDesc", t.vDesc);
    money("vII", t.vII);
    money("vIPI", t.vIPI);
    if (m_v4)
        money("vIPIDevol", t.vIPIDevol);
    money("vPIS", t.vPIS);
    money("vCOFINS", t.vCOFINS);
    money("vOutro", t.vOutro);
    money("vNF", t.vNF);
    money("vTotTrib", t.vTotTrib);
    end();
    if (m_v4 && t.ibsCbs)
        ibsCbsTotals(*t.ibsCbs);
    end();
}

void Emitter::transport(const NfeTransport& t)
{
    start("transp");
    number("modFrete", t.modFrete);
    if (t.transporta) {
        const NfeCarrier& c = *t.transporta;
        start("transporta");
        if (!F::cnpj(c.CNPJ).isEmpty())
            raw("CNPJ", F::cnpj(c.CNPJ));
        else if (!F::digits(c.CPF).isEmpty())
            raw("CPF", F::digits(c.CPF));
        optionalText("xNome", c.xNome);
        if (!registration(c.IE).isEmpty())
            raw("IE", registration(c.IE));
        optionalText("xEnder", c.xEnder);
        optionalText("xMun", c.xMun);
        optionalText("UF", c.UF);
        end();
    }
    if (t.retTransp) {
        const NfeTransportRetention& r = *t.retTransp;
        start("retTransp");
        money("vServ", r.vServ);
        money("vBCRet", r.vBCRet);
        rate("pICMSRet", r.pICMSRet);
        money("vICMSRet", r.vICMSRet);
        raw("CFOP", F::digits(r.CFOP));
        raw("cMunFG", F::padded(r.cMunFG, 7));
        end();
    }
    if (t.veicTransp) {
        const NfeVehicle& v = *t.veicTransp;
        start("veicTransp");
        text("placa", v.placa);
        optionalText("UF", v.UF);
        optionalText("RNTC", v.RNTC);
        end();
    }
    for (const NfeVolume& v : t.vol) {
        start("vol");
        number("qVol", v.qVol);
        optionalText("esp", v.esp);
        optionalText("marca", v.marca);
        optionalText("nVol", v.nVol);
        raw("pesoL", F::weight(v.pesoL));
        raw("pesoB", F::weight(v.pesoB));
        end();
    }
    end();
}

void Emitter::payments(const NfeDocument& d)
{
    const auto card = [this](const NfePayment& p) {
        const bool cardPayment = p.tPag == 3 || p.tPag == 4;
        if (!p.card && !(m_v4 && cardPayment))
            return;
        const NfeCard c = p.card.value_or(NfeCard{});
        start("card");
        number("tpIntegra", c.tpIntegra);
        if (!F::cnpj(c.CNPJ).isEmpty())
            raw("CNPJ", F::cnpj(c.CNPJ));
        optionalDigits("tBand", c.tBand);
        optionalText("cAut", c.cAut);
        end();
    };
    if (!m_v4) {
        for (const NfePayment& p : d.payments) {
            start("pag");
            raw("tPag", F::padded(p.tPag, 2));
            money("vPag", p.vPag);
            card(p);
            end();
        }
        return;
    }
    start("pag");
    if (d.payments.isEmpty()) {
        start("detPag");
        raw("tPag", QStringLiteral("90"));
        money("vPag", Currency());
        end();
    }
    for (const NfePayment& p : d.payments) {
        start("detPag");
        if (d.ide.indPag == 0 || d.ide.indPag == 1)
            number("indPag", d.ide.indPag);
        raw("tPag", F::padded(p.tPag, 2));
        const QString description = F::text(p.xPag);
        if (!description.isEmpty())
            raw("xPag", description);
        else if (p.tPag == 99)
            raw("xPag", QStringLiteral("Outros"));
        money("vPag", p.vPag);
        card(p);
        end();
    }
    if (!roundsToZero(d.change))
        money("vTroco", d.change);
    end();
}

void Emitter::additional(const NfeDocument& d)
{
    const QString fiscal = F::text(d.infAdFisco);
    const QString complement = F::text(d.infCpl);
    if (fiscal.isEmpty() && complement.isEmpty())
        return;
    start("infAdic");
    if (!fiscal.isEmpty())
        raw("infAdFisco", fiscal);
    if (!complement.isEmpty())
        raw("infCpl", complement);
    end();
}

void Emitter::technicalResponsible(const NfeTechnicalResponsible& r)
{
    start("infRespTec");
    raw("CNPJ", F::cnpj(r.CNPJ));
    text("xContato", r.xContato);
    text("email", r.email);
    raw("fone", F::digits(r.fone));
    end();
}

void Emitter::supplement(const NfeSupplement& s)
{
    start("infNFeSupl");
    raw("qrCode", s.qrCode.trimmed());
    if (m_v4)
        text("urlChave", s.urlChave);
    end();
}

QByteArray withoutDeclaration(const QByteArray& xml)
{
    qsizetype begin = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (xml.mid(begin, 5) == "<?xml") {
        const qsizetype close = xml.indexOf("?>", begin);
        if (close >= 0)
            begin = close + 2;
    }
    while (begin < xml.size() && QChar::isSpace(uchar(xml[begin])))
        ++begin;
    return xml.mid(begin);
}

} // namespace

NfeXml NfeXmlWriter::write(const NfeDocument& document) const
{
    NfeXml result;
    const auto key = document.accessKey(&result.error);
    if (!key)
        return result;
    QXmlStreamWriter xml(&result.xml);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"));
    Emitter(xml, m_layout).document(document, *key);
    // writeEndDocument() would end the text with a line break.
    return result;
}

NfeXml NfeXmlWriter::insertSupplement(const QByteArray& nfeXml, const NfeSupplement& supplement) const
{
    static const QByteArray closing = QByteArrayLiteral("</infNFe>");
    NfeXml result;
    const qsizetype at = nfeXml.indexOf(closing);
    if (at < 0 || nfeXml.indexOf(closing, at + 1) >= 0) {
        result.error = QStringLiteral("O XML da NFC-e deve conter um único grupo infNFe.");
        return result;
    }
    if (nfeXml.contains("<infNFeSupl")) {
        result.error = QStringLiteral("O XML da NFC-e já contém o grupo infNFeSupl.");
        return result;
    }
    QByteArray element;
    QXmlStreamWriter xml(&element);
    xml.setAutoFormatting(false);
    Emitter(xml, m_layout).supplement(supplement);
    const qsizetype insertAt = at + closing.size();
    result.xml = nfeXml.left(insertAt) + element + nfeXml.mid(insertAt);
    return result;
}

QByteArray NfeXmlWriter::writeBatch(const QList<QByteArray>& signedNotes, qint64 idLote, bool synchronous) const
{
    QByteArray result = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"")
        + NfeXmlWriter::Namespace + "\" versao=\"" + nfeLayoutVersion(m_layout).toLatin1() + "\"><idLote>"
        + QByteArray::number(idLote) + "</idLote><indSinc>" + (synchronous ? "1" : "0") + "</indSinc>";
    for (const QByteArray& note : signedNotes)
        result += withoutDeclaration(note);
    result += "</enviNFe>";
    return result;
}

} // namespace pdv
