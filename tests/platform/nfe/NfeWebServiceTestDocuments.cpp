#include "NfeWebServiceTestDocuments.h"

#include "platform/nfe/NfeAccessKey.h"
#include "platform/nfe/NfeCancellationXml.h"
#include "platform/nfe/NfeVoidingXml.h"
#include "platform/nfe/XmlSignature.h"

#include <QDate>
#include <QDateTime>

namespace pdv::test {

namespace {

const QString kNoteTemplate = QStringLiteral(
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"NFe%1\">"
    "<ide><cUF>33</cUF><cNF>%2</cNF><natOp>VENDA</natOp><indPag>0</indPag><mod>65</mod>"
    "<serie>1</serie><nNF>%3</nNF><dhEmi>%4</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
    "<cMunFG>3304557</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>2</tpAmb>"
    "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
    "<verProc>PDV 1.0</verProc></ide>"
    "<emit><CNPJ>%6</CNPJ><xNome>EMPRESA DE TESTE LTDA</xNome><enderEmit><xLgr>RUA DO TESTE</xLgr>"
    "<nro>1</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun><UF>RJ</UF>"
    "<CEP>20000000</CEP></enderEmit><IE>12345678</IE><CRT>1</CRT></emit>"
    "<det nItem=\"1\"><prod><cProd>1</cProd><cEAN/><xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>22021000</NCM>"
    "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd>"
    "<cEANTrib/><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod>"
    "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
    "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
    "</imposto></det>"
    "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vBCST>0.00</vBCST>"
    "<vST>0.00</vST><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
    "<vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro>"
    "<vNF>10.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp>"
    "<pag><tPag>01</tPag><vPag>10.00</vPag></pag></infNFe></NFe>");

QString nowWithOffset()
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

} // namespace

NfeWebServiceTestDocuments::NfeWebServiceTestDocuments(Certificate signer, QString cnpj)
    : m_signer(std::move(signer))
    , m_cnpj(std::move(cnpj))
{
}

SignedTestDocument NfeWebServiceTestDocuments::sign(const QString& xml, const QString& id) const
{
    SignedTestDocument document;
    document.id = id;
    const XmlSignatureResult signedXml = XmlSignature(m_signer).sign(xml, id);
    if (signedXml.ok)
        document.xml = signedXml.text.toUtf8();
    else
        document.error = signedXml.message + QStringLiteral(" / ") + signedXml.detail;
    return document;
}

SignedTestDocument NfeWebServiceTestDocuments::note(
    int number, int code, const std::function<QString(QString)>& transform) const
{
    NfeAccessKeyFields fields;
    fields.cUF = 33;
    fields.year = QDate::currentDate().year();
    fields.month = QDate::currentDate().month();
    fields.CNPJ = m_cnpj;
    fields.mod = 65;
    fields.serie = 1;
    fields.nNF = number;
    fields.tpEmis = 1;
    fields.cNF = code;
    QString error;
    const std::optional<NfeAccessKey> key = NfeAccessKey::build(fields, &error);
    if (!key)
        return {{}, {}, error};

    QString xml = kNoteTemplate.arg(key->text(), QString::number(code).rightJustified(8, '0'),
                                    QString::number(number), nowWithOffset(),
                                    QString::number(key->cDV()), m_cnpj);
    if (transform)
        xml = transform(xml);
    SignedTestDocument document = sign(xml, key->documentId());
    document.id = key->text();
    return document;
}

SignedTestDocument NfeWebServiceTestDocuments::signBuilt(const NfeUnsignedXml& built) const
{
    if (!built.ok())
        return {{}, {}, built.error};
    return sign(QString::fromUtf8(built.xml), built.id);
}

SignedTestDocument NfeWebServiceTestDocuments::voiding(int first, int last) const
{
    NfeVoidingRequest request;
    request.environment = NfeEnvironment::Homologation;
    request.cUF = 33;
    request.year = QDate::currentDate().year();
    request.CNPJ = m_cnpj;
    request.first = first;
    request.last = last;
    request.justification = QStringLiteral("NUMERO NAO UTILIZADO POR FALHA TECNICA");
    return signBuilt(NfeVoidingXml::write(request, NfeLayout::V310));
}

SignedTestDocument NfeWebServiceTestDocuments::cancellation(const QString& accessKey,
                                                            const QString& protocol) const
{
    NfeCancellationRequest request;
    request.environment = NfeEnvironment::Homologation;
    request.CNPJ = m_cnpj;
    request.accessKey = accessKey;
    request.protocol = protocol;
    request.moment = QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600);
    request.justification = QStringLiteral("CLIENTE DESISTIU DA COMPRA");
    return signBuilt(NfeCancellationXml::write(request));
}

} // namespace pdv::test
