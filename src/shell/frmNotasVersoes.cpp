/*
 * Builds the text of the release notes and shows it in a read-only editor. The constructor asks
 * ProgramInfo for the program's version, has ReleaseNotes() put it into the fixed text, and loads
 * the result once; nothing changes it afterwards.
 */
#include "shell/frmNotasVersoes.h"

#include "platform/settings/ProgramInfo.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pdv {

// Static, so the text can be had without opening a window. arg() replaces the %1 of the first
// line: version "2.1" gives "Versão 2.1". A new line of notes that needs a percent sign directly
// before a digit would be taken for another place marker.
QString frmNotasVersoes::ReleaseNotes(const QString& version)
{
    return QStringLiteral(
               "Versão %1\n"
               "\n"
               "O que esta versão faz:\n"
               "\n"
               "- Acesso ao sistema com usuário e senha, troca obrigatória de senha e "
               "controle de acesso por grupo de usuários.\n"
               "- Escolha do ponto de venda quando o banco de dados tem mais de um.\n"
               "- Verificação do estoque e do centro de custo do ponto de venda.\n"
               "- Abertura das listas de produtos e de vendedores do ponto de venda.\n"
               "- Preenchimento do NCM, CST, CSOSN e unidade dos produtos que não os têm, "
               "quando o sistema.ini tem a seção [Produto].\n"
               "- Configuração do certificado, da UF, do ambiente e do CSC da NFC-e desta estação.\n"
               "- Teste da impressora de cupom de 40 colunas.\n"
               "- Suporte remoto, quando o programa de suporte está instalado.\n"
               "\n"
               "Ainda não disponível nesta versão (as opções aparecem desabilitadas no menu):\n"
               "\n"
               "- vendas, reimpressão e gerência de vendas;\n"
               "- abertura e fechamento de caixa, despesas e recebimento de crediário;\n"
               "- cadastro de clientes, consulta de produtos e indicações;\n"
               "- inventário, transferências e etiquetas de produtos;\n"
               "- relatórios;\n"
               "- envio e recebimento de dados da retaguarda;\n"
               "- emissão de NFC-e, contingência, inutilização e verificação de notas.\n")
        .arg(version);
}

frmNotasVersoes::frmNotasVersoes(dtmSistema& sistema, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmNotasVersoes"), parent), m_notes(new QPlainTextEdit(body()))
{
    setWindowTitle(QStringLiteral("Notas das Versões"));
    m_notes->setObjectName(QStringLiteral("memNotas"));
    m_notes->setReadOnly(true);
    // Wrapping at the widget's width goes together with the horizontal bar switched off below;
    // without the wrapping, the end of a long line would have no scroll bar to reach it.
    m_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setMinimumSize(560, 360);
    m_notes->setPlainText(ReleaseNotes(ProgramInfo::ProgramVersion()));

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_notes);
}

frmNotasVersoes::~frmNotasVersoes() = default;

} // namespace pdv
