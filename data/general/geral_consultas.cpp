// Small services of the general client module: the parts-report closing check, the transaction type mapped
// between dealers, the cleaning of an e-mail address and the company/dealer filter of a list of pairs.
#include <memory>

#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/sql_builders.h"
#include "utilities/zubo_utils.h"

using namespace dal;

// The dealers whose last parts closing lies in a month before PDataFim's (kind "B": the month after it).
QString TdmGeral::BloqueiaRelPecas(rtl::TDateTime PDataFim, const QString& PRevendaRel, const QString& PTipoRel) {
    // Kind "B" moves the reference one month ahead. For example, 15 Mar becomes 15 Apr, so a
    // dealer last closed in March also blocks.
    const bool tipoB = PTipoRel == QLatin1String("B");
    if (tipoB) PDataFim = rtl::IncMonth(PDataFim, 1);
    QString revendas = PRevendaRel;
    // Spaces are removed so that a list like "1, 2" splits cleanly. An empty list means there is
    // nothing to check.
    revendas.remove(QLatin1Char(' '));
    if (revendas.isEmpty()) return QString();
    const QString empresa = rtl::IntToStr(Aplicacao->Empresa());
    // A list with no "." is read as dealers of the session's company. For example, company 1 turns
    // "2,3" into "1.2,1.3".
    if (!revendas.contains(QLatin1Char('.'))) {
        QStringList pares;
        for (const QString& item : revendas.split(QLatin1Char(',')))
            pares << empresa + QLatin1Char('.') + item;
        revendas = pares.join(QLatin1Char(','));
    }
    // Kind "A" ignores the list and checks every dealer of the company. Other kinds filter by the
    // pairs through SQLEmpresaRevenda with option 2.
    const QString sql = QStringLiteral("SELECT EMPRESA, REVENDA, DATA_ENCERRAMENTO FROM PEC_PARAMETRO WHERE  ") +
                        (PTipoRel == QLatin1String("A")
                             ? QStringLiteral("EMPRESA = ") + empresa
                             : SQLEmpresaRevenda(revendas, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 2));
    TClientDataSet* linhas = nullptr;
    // A failed query raises EDatabaseError carrying the connection's message.
    if (!conexao_->RetornaDataset(linhas, sql, QString(), QString()))
        throw rtl::EDatabaseError(conexao_->GetMensagemErro());
    // Owns the returned data set, so it is freed on every exit, including an exception inside the
    // loop.
    const std::unique_ptr<TClientDataSet> dono(linhas);
    const int ano = Ano(PDataFim), mes = Mes(PDataFim);
    QStringList bloqueiam;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const rtl::TDateTime encerramento = linhas->FieldByName(QStringLiteral("DATA_ENCERRAMENTO"))->AsDateTime();
        // Year first, then month: a closing in the reference month itself doesn't block.
        if (Ano(encerramento) < ano || (Ano(encerramento) == ano && Mes(encerramento) < mes))
            bloqueiam << linhas->FieldByName(QStringLiteral("EMPRESA"))->AsString() + QLatin1Char('.') +
                             linhas->FieldByName(QStringLiteral("REVENDA"))->AsString();
    }
    if (bloqueiam.isEmpty()) return QString();
    QString mensagem =
        QStringLiteral("A classificação de itens referente ao período informado não foi realizada na(s) revenda(s) "
                       "[%1]. Esse processo deve ser realizado em Peças > Gerenciamento do Estoque > Planejamento > "
                       "Classificação por Freqüencia e Valor.")
            .arg(bloqueiam.join(QLatin1Char(',')));
    if (tipoB)
        mensagem += QStringLiteral(" É necessário a classificação do período ") + rtl::IntToStr(mes) +
                    QLatin1Char('/') + rtl::IntToStr(ano) + QLatin1Char('.');
    // The cursor is reset only on the path that returns a message.
    ui::DefaultCursor();
    return mensagem;
}

QString TdmGeral::RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                       const QString& pfTipoTransacaoOrigem) {
    // The numbers are concatenated into the text, and the origin transaction type is quoted with
    // QuotedStr.
    return conexao_->ExecutaSQLString(
        QStringLiteral("select TIPO_TRANSACAO_DESTINO  from FAT_MAPA_TIPO_TRANSACAO where EMPRESA = ") +
        rtl::IntToStr(pfEmpresa) + QStringLiteral("   and REVENDA = ") + rtl::IntToStr(pfRevendaDestino) +
        QStringLiteral("   and REVENDA_ORIGEM = ") + rtl::IntToStr(pfRevendaOrigem) +
        QStringLiteral("   and TIPO_TRANSACAO_ORIGEM = ") + rtl::QuotedStr(pfTipoTransacaoOrigem));
}

// Keeps digits, the letters A to Z in either case, "_", ".", "@" and "-".
QString TdmGeral::RemoveCaracterEspecialEmail(const QString& Email) {
    QString limpo;
    for (const QChar c : Email) {
        const char16_t u = c.unicode();
        const bool permitido = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
                               u == '.' || u == '@' || u == '-';
        if (permitido) limpo += c;
    }
    return limpo;
}

QString TdmGeral::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                    const QString& PCampoRevenda, int Opcao) {
    // Forwards to MontaSQLEmpresaRevenda with the same arguments.
    return MontaSQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao);
}
