#include "NfeTestSupport.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeXmlWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdv {
namespace {

class NfeSchemaValidatorTest : public test::NfeSchemaTest {
protected:
    // A written and signed note of two items, valid in `layout`.
    static QByteArray signedNote(NfeLayout layout)
    {
        NfeDocument document = test::nfeCashSale();
        NfeItem second = document.items[0];
        second.prod.cProd = QStringLiteral("000124");
        document.items.append(second);
        const NfeXml xml = NfeXmlWriter(layout).write(document);
        QString error;
        const QString signedText = test::nfeSign(xml.xml, document.accessKey()->documentId(), &error);
        EXPECT_FALSE(signedText.isEmpty()) << error.toStdString();
        return signedText.toUtf8();
    }

    static QByteArray replaced(QByteArray xml, const QByteArray& from, const QByteArray& to, int occurrence = 1)
    {
        qsizetype at = -1;
        for (int i = 0; i < occurrence; ++i) {
            at = xml.indexOf(from, at + 1);
            EXPECT_GE(at, 0) << from.toStdString();
            if (at < 0)
                return xml;
        }
        return xml.replace(at, from.size(), to);
    }

    static const inline QString kId = QStringLiteral("NFe33240511222333000181650010000001231000001230");
};

TEST_F(NfeSchemaValidatorTest, ValidNoteHasNoMessage)
{
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        const NfeValidation result =
            NfeSchemaValidator(test::nfeSchemaPackage(layout)).validate(signedNote(layout), NfeSchemaKind::Nfe, layout);
        EXPECT_TRUE(result.valid) << result.messages.join(u'\n').toStdString();
        EXPECT_FALSE(result.schemaMissing);
        EXPECT_TRUE(result.messages.isEmpty());
    }
}

TEST_F(NfeSchemaValidatorTest, EachProblemNamesItsPlaceNoteAndDescription)
{
    const QByteArray note = signedNote(NfeLayout::V400);
    const NfeSchemaValidator validator(test::nfeSchemaPackage(NfeLayout::V400));
    const QString prefix = QStringLiteral("TAG:NFe/infNFe/");
    const struct {
        const char* name;
        QByteArray xml;
        QStringList expected;   // each the start of one message, in order
    } cases[] = {
        {"decimal comma in the second item's value",
         replaced(note, "<vProd>51.80</vProd>", "<vProd>51,80</vProd>", 2),
         {prefix + "det[2]/prod/vProd ID:" + kId + "/vProd(Valor bruto do produto ou serviço.) - Element 'vProd': "
                   "[facet 'pattern'] The value '51,80' is not accepted by the pattern "
                   "'0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?'."}},
        {"total in the wrong form",
         replaced(note, "<vNF>51.80</vNF>", "<vNF>51.8</vNF>"),
         {prefix + "total/ICMSTot/vNF ID:" + kId + "/vNF(Valor Total da NF-e) - Element 'vNF': [facet 'pattern'] "
                   "The value '51.8' is not accepted by the pattern"}},
        {"issuer without its name",
         replaced(note, "<xNome>EMPRESA DE TESTE LTDA</xNome>", ""),
         {prefix + "emit/xFant ID:" + kId + "/xFant(Nome fantasia) - Element 'xFant': This element is not expected. "
                   "Expected is ( xNome )."}},
        {"unknown group",
         replaced(note, "<transp>", "<frete>1</frete><transp>"),
         {prefix + "frete ID:" + kId + "/frete() - Element 'frete': This element is not expected. Expected is ( transp )."}},
        {"signature missing",
         note.left(note.indexOf("<Signature")) + "</NFe>",
         {QStringLiteral("TAG:NFe ID:/NFe(Nota Fiscal Eletrônica) - Element 'NFe': Missing child element(s). "
                         "Expected is one of ( infNFeSupl, Signature ).")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NfeValidation result = validator.validate(c.xml, NfeSchemaKind::Nfe, NfeLayout::V400);
        EXPECT_FALSE(result.valid);
        EXPECT_FALSE(result.schemaMissing);
        ASSERT_EQ(result.messages.size(), c.expected.size()) << result.messages.join(u'\n').toStdString();
        for (int i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(result.messages[i].startsWith(c.expected[i])) << result.messages[i].toStdString();
            EXPECT_TRUE(result.messages[i].endsWith(u'.'));
            EXPECT_FALSE(result.messages[i].endsWith(QLatin1String("..")));
            EXPECT_FALSE(result.messages[i].contains(QLatin1String("portalfiscal")));
        }
    }
}

TEST_F(NfeSchemaValidatorTest, MessageFormatIsASetting)
{
    const NfeSchemaValidator validator(test::nfeSchemaPackage(NfeLayout::V310), QStringLiteral("[%TAG%] %MSG% em %TAGNIVEL%"));
    const QByteArray broken = replaced(signedNote(NfeLayout::V310), "<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>");
    const NfeValidation result = validator.validate(broken, NfeSchemaKind::Nfe, NfeLayout::V310);
    ASSERT_FALSE(result.messages.isEmpty());
    EXPECT_EQ(result.messages.first(),
              QStringLiteral("[tpAmb] Element 'tpAmb': [facet 'enumeration'] The value '3' is not an element of the set "
                             "{'1', '2'} em NFe/infNFe/ide/tpAmb"));
}

TEST_F(NfeSchemaValidatorTest, TextThatIsNotXmlIsReportedAsSuch)
{
    const NfeSchemaValidator validator(test::nfeSchemaPackage(NfeLayout::V400));
    const struct {
        QByteArray text;
        const char* first;
    } cases[] = {
        {"<NFe><infNFe></NFe>", "XML mal formado (linha 1): Opening and ending tag mismatch: infNFe line 1 and NFe."},
        {"Erro 500", "XML mal formado (linha 1): Start tag expected, '<' not found."},
        {" \n", "XML mal formado: documento vazio."},
        {"", "XML mal formado: documento vazio."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const NfeValidation result = validator.validate(c.text, NfeSchemaKind::Nfe, NfeLayout::V400);
        EXPECT_FALSE(result.valid);
        EXPECT_FALSE(result.schemaMissing);
        ASSERT_FALSE(result.messages.isEmpty());
        EXPECT_EQ(result.messages.first(), QString::fromLatin1(c.first));
    }
}

TEST_F(NfeSchemaValidatorTest, PicksTheRootSchemaOfEachKind)
{
    const struct {
        NfeSchemaKind kind;
        NfeLayout layout;
        const char* file;
    } cases[] = {
        {NfeSchemaKind::Nfe, NfeLayout::V310, "nfe_v3.10.xsd"},
        {NfeSchemaKind::Nfe, NfeLayout::V400, "nfe_v4.00.xsd"},
        {NfeSchemaKind::ProcNfe, NfeLayout::V400, "procNFe_v4.00.xsd"},
        {NfeSchemaKind::EnviNfe, NfeLayout::V310, "enviNFe_v3.10.xsd"},
        {NfeSchemaKind::ConsReciNfe, NfeLayout::V400, "consReciNFe_v4.00.xsd"},
        {NfeSchemaKind::ConsSitNfe, NfeLayout::V310, "consSitNFe_v3.10.xsd"},
        {NfeSchemaKind::ConsStatServ, NfeLayout::V400, "consStatServ_v4.00.xsd"},
        {NfeSchemaKind::InutNfe, NfeLayout::V310, "inutNFe_v3.10.xsd"},
        {NfeSchemaKind::EnvEventoCancNfe, NfeLayout::V310, "envEventoCancNFe_v1.00.xsd"},
        {NfeSchemaKind::EnvEventoCancNfe, NfeLayout::V400, "envEventoCancNFe_v1.00.xsd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(NfeSchemaValidator::rootFileName(c.kind, c.layout), QString::fromLatin1(c.file));
        EXPECT_TRUE(QFile::exists(test::nfeSchemaPackage(c.layout) + u'/' + QLatin1String(c.file)));
    }
    // A status request validates with its own root, and not with the note's.
    const QByteArray status = QByteArrayLiteral(
        "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>33</cUF>"
        "<xServ>STATUS</xServ></consStatServ>");
    const NfeSchemaValidator validator(test::nfeSchemaPackage(NfeLayout::V400));
    EXPECT_TRUE(validator.validate(status, NfeSchemaKind::ConsStatServ, NfeLayout::V400).valid);
    EXPECT_FALSE(validator.validate(status, NfeSchemaKind::Nfe, NfeLayout::V400).valid);
}

TEST_F(NfeSchemaValidatorTest, FolderWithoutThePackageSaysSoInPortuguese)
{
    const QByteArray note = signedNote(NfeLayout::V400);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString missing = empty.path() + QStringLiteral("/Schemas");
    const QString oldPackage = test::nfeSchemaPackage(NfeLayout::V310);
    const struct {
        const char* name;
        QString folder;
        QString message;
    } cases[] = {
        {"no folder", missing, QStringLiteral("A pasta de schemas não foi encontrada: %1.").arg(missing)},
        {"empty folder", empty.path(),
         QStringLiteral("A pasta de schemas não contém o pacote do leiaute 4.00: falta o arquivo nfe_v4.00.xsd em %1.")
             .arg(empty.path())},
        {"only the 3.10 package", oldPackage,
         QStringLiteral("A pasta de schemas não contém o pacote do leiaute 4.00: falta o arquivo nfe_v4.00.xsd em %1.")
             .arg(oldPackage)},
        {"no folder set", QString(), QStringLiteral("A pasta de schemas não foi encontrada: .")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NfeValidation result = NfeSchemaValidator(c.folder).validate(note, NfeSchemaKind::Nfe, NfeLayout::V400);
        EXPECT_FALSE(result.valid);
        EXPECT_TRUE(result.schemaMissing);
        EXPECT_EQ(result.messages, QStringList{c.message});
    }
}

TEST_F(NfeSchemaValidatorTest, IncompletePackageIsReportedAndAChangedRootIsReadAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir package(test::nfeSchemaPackage(NfeLayout::V400));
    const QString root = folder.filePath(QStringLiteral("nfe_v4.00.xsd"));
    ASSERT_TRUE(QFile::copy(package.filePath(QStringLiteral("nfe_v4.00.xsd")), root));
    const QByteArray note = signedNote(NfeLayout::V400);
    const NfeSchemaValidator validator(folder.path());

    const NfeValidation incomplete = validator.validate(note, NfeSchemaKind::Nfe, NfeLayout::V400);
    EXPECT_TRUE(incomplete.schemaMissing);
    ASSERT_EQ(incomplete.messages.size(), 1);
    EXPECT_TRUE(incomplete.messages.first().startsWith(
        QStringLiteral("O pacote de schemas do leiaute 4.00 em %1 não pôde ser lido: ").arg(folder.path())))
        << incomplete.messages.first().toStdString();

    for (const QString& name : package.entryList({QStringLiteral("*.xsd")}, QDir::Files)) {
        if (name != QLatin1String("nfe_v4.00.xsd")) {
            ASSERT_TRUE(QFile::copy(package.filePath(name), folder.filePath(name))) << name.toStdString();
        }
    }
    const NfeValidation complete = validator.validate(note, NfeSchemaKind::Nfe, NfeLayout::V400);
    EXPECT_TRUE(complete.valid) << complete.messages.join(u'\n').toStdString();

    // The root replaced by one that accepts no note: the cached schema must
    // not keep answering for it.
    QFile file(root);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
               "targetNamespace=\"http://www.portalfiscal.inf.br/nfe\"><xs:element name=\"outro\"/></xs:schema>");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    const NfeValidation changed = validator.validate(note, NfeSchemaKind::Nfe, NfeLayout::V400);
    EXPECT_FALSE(changed.valid);
    EXPECT_FALSE(changed.schemaMissing);
}

} // namespace
} // namespace pdv
