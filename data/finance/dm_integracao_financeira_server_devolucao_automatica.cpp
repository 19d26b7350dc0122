// The automatic devolution: part of an invoice's value returned to the customer as devolution rows against the
// open titles of its operation (then of the customer's proposal advance), the rest credited with a new title and
// told to the users the dealer names.
#include <QRegularExpression>
#include <cmath>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_builders.h"

using namespace dal;
using namespace fin;

namespace {

// A devolution equal to the open balance within this much returns the title whole.
constexpr double kToleranciaDevolucao = 0.001;

// A title can be returned only if it is not of type CX, AD or CH, both its automatic-devolution
// and exclude-on-devolution flags are "S", and its status is EM or PP.
bool Devolvivel(TDataSet* titulos) {
    auto campo = [titulos](const char* nome) { return titulos->FieldByName(QLatin1String(nome))->AsString(); };
    const QString tipo = campo("TIPO");
    const QString status = campo("STATUS");
    return tipo != QLatin1String("CX") && tipo != QLatin1String("AD") && tipo != QLatin1String("CH") &&
           campo("DEVOLUCAO_AUTOMATICA") == QLatin1String("S") &&
           campo("EXCLUI_TITULO_NA_DEVOLUCAO") == QLatin1String("S") &&
           (status == QLatin1String("EM") || status == QLatin1String("PP"));
}

} // namespace

void TdmIntegracaoFinanceiraServer::GeraDevolucaoAutomatica(int Empresa, int Revenda, int FatOperacao,
                                                            const QString& BancoDados, QChar TipoIntegracao,
                                                            TDBXCallback* cbPfMensagem) {
    Q_UNUSED(TipoIntegracao);
    // Erro is left as the caller has it: it is cleared once per call of the module.
    TotalDevolvido = 0;
    // The operation and contact come from the first row of the note information.
    cdsInformacaoNota->First();
    const int operacao = cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
    const int contato = cdsInformacaoNota->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
    // The operation's titles are tried first, with the pass marked "P"; PagarReceber is read only
    // when the rest becomes an advance title.
    if (BuscaTitulosLancados(Empresa, Revenda, operacao, -1, QString(), QString(), QStringLiteral("D")))
        PassagemDevolucao(Empresa, Revenda, FatOperacao, BancoDados, operacao, cbPfMensagem, QStringLiteral("P"));
    // This pass starts from the total the first pass left. If the first pass ran without error,
    // the rest was already credited and this pass returns at once, so it only does work when the
    // operation had no titles.
    if (BuscaAdiantamentoProposta(Empresa, Revenda, contato))
        PassagemDevolucao(Empresa, Revenda, FatOperacao, BancoDados, operacao, cbPfMensagem, QStringLiteral("R"));
}

void TdmIntegracaoFinanceiraServer::PassagemDevolucao(int Empresa, int Revenda, int FatOperacao,
                                                      const QString& BancoDados, int Operacao,
                                                      TDBXCallback* cbPfMensagem, const QString& PagarReceber) {
    // The loop stops at the first error, and the error also stops the rest from being credited.
    for (cdsTitulosLancados->First(); !cdsTitulosLancados->Eof() && !Erro; cdsTitulosLancados->Next()) {
        // A title is skipped unless it passes Devolvivel and the placed total is still below
        // ValorDevolucao, so once the value is reached the rest of the loop does nothing. After
        // each returned title the same origin links of FatOperacao and the operation are deleted.
        if (!Devolvivel(cdsTitulosLancados) || TotalDevolvido >= ValorDevolucao) continue;
        GravaDevolucaoTitulo(Empresa, Revenda, BancoDados);
        ExecutaComando(QStringLiteral(" delete from FIN_TITULO_ORIGEM where EMPRESA = ") + SqlInteiro(Empresa) +
                       QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and FATOPERACAO = ") +
                       SqlInteiro(FatOperacao) + QStringLiteral(" and OPERACAO = ") + SqlInteiro(Operacao));
    }
    // Rounding both values to cents keeps a difference below a cent from creating a credit title.
    if (Erro || ArredondaCentavos(ValorDevolucao) <= ArredondaCentavos(TotalDevolvido)) return;

    // The rest is credited to the customer.
    const double resto = ValorDevolucao - TotalDevolvido;
    ParcelasProcessadas = 1;
    ParcelasProcessadasCR = 1;
    // The note information and conditions of FatOperacao are reloaded before any credit title is
    // written, and the name and note type below are read from that load.
    CarregaInformacaoNota(Empresa, Revenda, FatOperacao, QString());
    CarregaCondicoesNota(Empresa, Revenda, FatOperacao, QString());
    // A term condition's writers read its installment days.
    if (cdsCondicoesNota->FieldByName(QStringLiteral("TIPO_PAGTO"))->AsString() == QLatin1String("F"))
        CarregaCondicaoDias(Empresa);
    const QString nome = cdsInformacaoNota->FieldByName(QStringLiteral("NOME"))->AsString();
    // A note that is not of type "E" gets a receivable title for the rest and no alert. Type "E"
    // gets an advance when the dealer's devolution type is 2, otherwise a payable title, and in
    // both of these cases the named users are alerted.
    if (cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() != QLatin1String("E")) {
        GravaTituloReceber(Empresa, Revenda, FatOperacao, BancoDados, resto);
    } else if (BuscaTipoDevolucaoAutomatica(Empresa, Revenda) == 2) {
        double titulo = 0;
        QString duplicata;
        GravaTituloAdiantamento(Empresa, Revenda, FatOperacao, BancoDados, titulo, duplicata, PagarReceber,
                                cbPfMensagem, false, resto);
        AlertaUsuariosDevolucao(Empresa, Revenda, BancoDados,
                                QStringLiteral("FOI LANÇADO UM ADIANTAMENTO PARA O CLIENTE: ") + nome);
    } else {
        GravaTituloPagar(Empresa, Revenda, FatOperacao, BancoDados, resto, cbPfMensagem, false);
        AlertaUsuariosDevolucao(Empresa, Revenda, BancoDados,
                                QStringLiteral("FOI LANÇADO UM TÍTULO A PAGAR PARA O CLIENTE: ") + nome);
    }
    // The credit is placed too: a later pass only places what neither returned nor credited.
    TotalDevolvido += resto;
}

void TdmIntegracaoFinanceiraServer::GravaDevolucaoTitulo(int Empresa, int Revenda, const QString& BancoDados) {
    auto titulo = [this](const char* nome) { return cdsTitulosLancados->FieldByName(QLatin1String(nome)); };
    // The key of the current launched title; its condition selects the earlier devolutions, the
    // payments and the status update for that one title.
    const TChaveTitulo chave = ChaveLancado(Empresa, Revenda);

    AbreConsulta(sdsAux, QStringLiteral(" select max(NRO_DEVOLUCAO) NUMERO, sum(VAL_DEVOLUCAO) VALOR_DEVOLUCAO"
                                        " from FIN_DEVOLUCAO ") +
                             chave.CondicaoComTipo());
    // The new devolution number is one past the highest recorded, or 1 when the query returns no
    // row.
    const int numero = sdsAux->IsEmpty() ? 1 : sdsAux->Fields()[0]->AsInteger() + 1;
    const double devolvido = sdsAux->IsEmpty() ? 0 : sdsAux->Fields()[1]->AsFloat();
    sdsAux->Close();
    // Example: a title worth 1000 with 100 already returned and 300 paid has saldo 900 and aberto
    // 600.
    const double saldo = titulo("VAL_TITULO")->AsFloat() - devolvido;
    const double pago = ValueToFloat(
        BuscaValor(QStringLiteral(" select sum(VAL_PAGAMENTO) VALOR_PAGAMENTO from FIN_TITULO_PAGAMENTO ") +
                   chave.CondicaoComTipo()));
    // For a payable advance, the placed total goes down by twice its balance, and this widens the
    // amount still to place for this title and later ones.
    if (titulo("TIPO")->AsString() == QLatin1String("AD") && titulo("PAGAR_RECEBER")->AsString() == QLatin1String("P"))
        TotalDevolvido -= 2 * saldo;
    const double aberto = saldo - pago;
    // Each title takes what is still to place, capped at its open balance. Example: ValorDevolucao
    // 500, TotalDevolvido 200, aberto 400 gives a devolution of 300 and a total of 500.
    const double devolucao = ValorDevolucao - TotalDevolvido >= aberto ? aberto : ValorDevolucao - TotalDevolvido;
    TotalDevolvido += devolucao;

    TLinha linha;
    // The row's history cites the devolution note number, and its user is the note's user or null.
    linha("EMPRESA", chave.Empresa)("REVENDA", chave.Revenda)("TITULO", chave.Titulo)("DUPLICATA", chave.Duplicata)(
        "CLIENTE", chave.Cliente)("TIPO", chave.Tipo)(
        "USUARIO", SqlInteiroOuNulo(cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->Value()))(
        "NRO_DEVOLUCAO", SqlInteiro(numero))("DTA_DEVOLUCAO", SqlData(BancoDados, DataDevolucao))("VAL_DEVOLUCAO",
                                                                                                  SqlValor(devolucao))(
        "HISTORICO", SqlTexto(QStringLiteral("VALOR REFERENTE DEVOLUCAO CONF NF: ") + SqlInteiro(NotaDevolucao)));
    ExecutaGravacao(linha.Insercao(QStringLiteral("FIN_DEVOLUCAO")));
    // When the devolution covers the open balance within the tolerance and no error occurred, the
    // title is marked DE with today's date.
    if (std::fabs(devolucao - aberto) <= kToleranciaDevolucao && !Erro)
        ExecutaGravacao(QStringLiteral(" update  FIN_TITULO          set     STATUS = 'DE'     ,       "
                                       "DTA_ULTIMA_ALTERACAO = ") +
                        SqlData(BancoDados, DataAtual) + chave.CondicaoComTipo());
}

bool TdmIntegracaoFinanceiraServer::BuscaAdiantamentoProposta(int Empresa, int Revenda, int Contato) {
    const QString daRevenda = QStringLiteral(" and EMPRESA = ") + SqlInteiro(Empresa) +
                              QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda);
    // The contact's proposals in this dealer are asked for in proposal order; with none found
    // there is no advance.
    const QVariant proposta = BuscaValor(QStringLiteral(" select PROPOSTA    from  VEI_PROPOSTA   where CONTATO = ") +
                                         SqlInteiro(Contato) + daRevenda + QStringLiteral(" order by PROPOSTA"));
    if (IsNullValue(proposta)) return false;

    // The proposal's payments are read in negotiation and payment order, and only the first row
    // counts.
    AbreConsulta(sdsAuxiliar, QStringLiteral(" select TITULO,                 DUPLICATA,              CLIENTE,"
                                             "                TIPO,                   REVENDA_TITULO"
                                             "     from  VEI_PAGAMENTO    where PROPOSTA = ") +
                                  SqlInteiroOuNulo(proposta) + daRevenda +
                                  QStringLiteral(" order by NEGOCIACAO, NUMERO_PAGAMENTO"));
    const bool temPagamento = !sdsAuxiliar->IsEmpty();
    auto pagamento = [this](const char* nome) { return sdsAuxiliar->FieldByName(QLatin1String(nome)); };
    // The fields are turned into SQL literals before the set is closed, because the closed set has
    // no row to read.
    const QString tipo = temPagamento ? pagamento("TIPO")->AsString() : QString();
    const QString titulo = temPagamento ? SqlInteiroOuNulo(pagamento("TITULO")->Value()) : QString();
    const QString duplicata = temPagamento ? SqlTexto(pagamento("DUPLICATA")->AsString()) : QString();
    const QString cliente = temPagamento ? SqlInteiroOuNulo(pagamento("CLIENTE")->Value()) : QString();
    const QString revendaTitulo = temPagamento ? SqlInteiroOuNulo(pagamento("REVENDA_TITULO")->Value()) : QString();
    sdsAuxiliar->Close();
    // Only a first payment of type AD leads to an advance title.
    if (!temPagamento || tipo != QLatin1String("AD")) return false;

    const QString doTitulo = QStringLiteral(" and FT.TITULO = ") + titulo + QStringLiteral(" and FT.DUPLICATA = ") +
                             duplicata + QStringLiteral(" and FT.CLIENTE = ") + cliente +
                             QStringLiteral(" and FT.TIPO = ") + SqlTexto(tipo);
    // The advance title is looked up in the payment's own dealer, which can differ from Revenda,
    // and it must belong to an operation with a positive number.
    const QVariant operacao =
        BuscaValor(QStringLiteral(" select FT.OPERACAO        from  FIN_TITULO FT    where FT.EMPRESA = ") +
                   SqlInteiro(Empresa) + QStringLiteral(" and FT.REVENDA = ") + revendaTitulo + doTitulo);
    if (IsNullValue(operacao) || ValueToInt64(operacao) <= 0) return false;

    // The advance's title as the launched titles are read, without the customer's way of settling returns.
    return CopiaTitulosLancados(
        QStringLiteral(" where FT.EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and FT.REVENDA = ") +
            revendaTitulo + QStringLiteral(" and FT.OPERACAO = ") + SqlInteiro(ValueToInt64(operacao)) + doTitulo,
        QStringLiteral(" order by FT.TIPO"), false, false);
}

void TdmIntegracaoFinanceiraServer::AlertaUsuariosDevolucao(int Empresa, int Revenda, const QString& BancoDados,
                                                            const QString& Mensagem) {
    const QVariant valor =
        BuscaValor(QStringLiteral(" select USU_ALERTA_DEVOLUCAO from FIN_PARAMETRO   where EMPRESA = ") +
                   SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda));
    // A list of user codes; blanks and empty items are left out, and anything else is refused by the list builder.
    QStringList codigos = ValueToText(valor).remove(QRegularExpression(QStringLiteral("\\s"))).split(QLatin1Char(','));
    codigos.removeAll(QString());
    // A null parameter or a list with no codes sends no alert.
    if (IsNullValue(valor) || codigos.isEmpty()) return;
    const QString lista =
        MontaSQLIn(QStringLiteral("USUARIO"), codigos.join(QLatin1Char(',')), QStringLiteral("in"), 0, false);
    QList<int> usuarios;
    // Only codes that exist as users are kept, in user order.
    AbreConsulta(sdsAuxiliar, QStringLiteral("Select USUARIO from GER_USUARIO where ") + lista +
                                  QStringLiteral(" order by USUARIO"));
    // All user codes are gathered and the set is closed before any message is written.
    for (; !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
        usuarios << sdsAuxiliar->Fields()[0]->AsInteger();
    sdsAuxiliar->Close();
    for (int usuario : usuarios)
        GravaMensagem(usuario, QStringLiteral("AVISO CRÉDITO REF. DEVOLUÇÃO"), Mensagem, BancoDados);
}
