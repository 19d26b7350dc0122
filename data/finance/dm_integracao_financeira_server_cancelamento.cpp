// The cancellation of an invoice's financial integration: the launched titles of its operation undone one by
// one (cancelled, deleted, moved to a financial operation, cash reversed, a shared title's share returned), its
// advance uses reversed; a cancelled return also reverses on the original sale what the return did.
#include <cmath>

#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;
using namespace fin;

namespace {

// Payments of a title count when their sum is away from 0 by more than this.
constexpr double kToleranciaPagamento = 0.001;

// The launched-title columns after TIPO, in their order; the payments that stand in for titles give their own
// value for the columns they lack.
struct TColunaLancado {
    // This text is inserted verbatim into the select over FIN_TITULO, aliases included.
    const char* Titulo;    // the column as read from FIN_TITULO FT
    // The payment-side text aliases constants or payment columns to the title column names, so
    // both selects produce the same names.
    const char* Pagamento; // the same read from FIN_TITULO_PAGAMENTO FT
};
// Row i gives column i of both selects. CopiaTitulosLancados copies rows by position, so the two
// sides must keep the same count and order. Payments read as payables ("P") with status "EM", and
// use their payment value and date as the title value and due date.
const TColunaLancado kColunasLancados[] = {
    {"FT.TIPO", "FT.TIPO"},
    {"FT.VAL_TITULO", "FT.VAL_PAGAMENTO VAL_TITULO"},
    {"FT.PAGAR_RECEBER", "cast('P' as varchar(1)) PAGAR_RECEBER"},
    {"FT.STATUS", "cast('EM' as varchar(10)) STATUS"},
    {"FT.TITULO", "FT.TITULO"},
    {"FT.DUPLICATA", "FT.DUPLICATA"},
    {"FT.CLIENTE", "FT.CLIENTE"},
    {"FC.NOME", "FC.NOME"},
    {"FT.GRUPO", "FT.GRUPO"},
    {"FT.TRANSACAO", "FT.TRANSACAO"},
    {"FT.EMPRESA", "FT.EMPRESA"},
    {"FT.REVENDA", "FT.REVENDA"},
    {"FT.OPERACAO", "FT.OPERACAO"},
    {"FT.TIPO_COBRANCA", "FT.TIPO_COBRANCA"},
    {"FT.CAIXA", "FT.CAIXA"},
    {"FT.BANCO", "FT.BANCO"},
    {"FT.DEPARTAMENTO", "FT.DEPARTAMENTO"},
    {"FT.GRUPO", "FT.GRUPO"},
    {"FT.TRANSACAO", "FT.TRANSACAO"},
    {"FT.USUARIO", "FT.USUARIO"},
    {"FT.ORIGEM", "FT.ORIGEM"},
    {"FT.DTA_VENCIMENTO", "FT.DTA_PAGAMENTO DTA_VENCIMENTO"},
    {"FT.HISTORICO", "cast(' ' as varchar(1000)) HISTORICO"},
    {"cast('0' as varchar(20)) NRO_CHEQUE", "cast('0' as varchar(20)) NRO_CHEQUE"},
    {"FT.NUMERO_CHEQUE", "cast('0' as varchar(20)) NUMERO_CHEQUE"},
    {"FT.ORIGEM_FORMULA_CUSTEIO", "cast('' as varchar(1)) ORIGEM_FORMULA_CUSTEIO"},
    {"FT.EXCLUI_TITULO_NA_DEVOLUCAO", "cast('N' as varchar(1)) EXCLUI_TITULO_NA_DEVOLUCAO"},
    {"COALESCE(CP.DEVOLUCAO_AUTOMATICA,'S') DEVOLUCAO_AUTOMATICA", "cast('S' as varchar(1)) DEVOLUCAO_AUTOMATICA"},
    {"FT.PROPOSTA", "cast('0' as varchar(10)) PROPOSTA"},
};
// Appended as the last column only when ComComoAbater is set, after the positional columns.
const char kComoAbater[] = "FC.COMO_ABATER_TITULOS_DEVOLUCAO";

// Picks the payment or the title text of each column in table order and joins them with commas.
QString ColunasLancados(bool pagamentos, bool comoAbater) {
    QStringList colunas;
    for (const TColunaLancado& c : kColunasLancados)
        colunas << QLatin1String(pagamentos ? c.Pagamento : c.Titulo);
    if (comoAbater) colunas << QLatin1String(kComoAbater);
    return colunas.join(QStringLiteral(", "));
}

// Built once on first use; it joins the client, and the payment condition only when one matches.
const QString& BaseTitulos() {
    static const QString texto = QStringLiteral(
        " from FIN_TITULO FT inner join FAT_CLIENTE FC on FT.CLIENTE = FC.CLIENTE"
        " left outer join FAT_CONDICAO_PAGAMENTO CP on FT.EMPRESA = CP.EMPRESA AND FT.CONDICAO = CP.CONDICAO");
    return texto;
}

// Orders titles by type, then number, then duplicate; CaminhaTitulosLancados relies on this row
// order staying the same between the share pass and the treatment pass.
const QString& OrdemLancados() {
    static const QString texto = QStringLiteral(" order by FT.TIPO, FT.TITULO, FT.DUPLICATA ");
    return texto;
}

} // namespace

// --- the road -------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CancelaIntegracaoFinanceira(int Empresa, int Revenda, int FatOperacao,
                                                                const QString& BancoDados, QChar TipoIntegracao,
                                                                rtl::TDateTime Data, TDBXCallback* cbPfMensagem,
                                                                int pUsuario) {
    // Erro is cleared so that only failures of this cancellation stop the walk and the later
    // reversals.
    Erro = false;
    cdsInformacaoNota->First();
    // The cancellation is handled as a return only when the invoice subtype is "D" and automatic
    // return is active for the company and store.
    const bool retorno =
        cdsInformacaoNota->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString() == QLatin1String("D") &&
        DevolucaoAutomaticaAtiva(Empresa, Revenda);
    const int operacao = cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
    const TChamadaCancelamento c{Empresa, Revenda,      FatOperacao, BancoDados, TipoIntegracao,
                                 Data,    cbPfMensagem, pUsuario,    retorno};
    // An ordinary cancellation walks the titles and then reverses the advance uses, but only if
    // nothing failed.
    if (!retorno) {
        if (BuscaTitulosLancados(Empresa, Revenda, operacao, -1, QString(), QString(), QString()))
            CaminhaTitulosLancados(c);
        if (!Erro) EstornaUsoAdiantamentos(Empresa, Revenda, operacao, BancoDados);
        return;
    }
    // TrataTituloLancado sets Integrou when a return's cash title is reversed. The reversal on the
    // original sale runs only when no cash title was handled.
    Integrou = false;
    if (BuscaTitulosLancados(Empresa, Revenda, operacao, -1, QString(), QString(), QString()))
        CaminhaTitulosLancados(c);
    if (!Integrou) EstornaEfeitosDevolucao(c);
}

void TdmIntegracaoFinanceiraServer::CaminhaTitulosLancados(const TChamadaCancelamento& c) {
    // A devolution reloads cdsTitulosLancados and deletes the origin rows the shares are read from: the walk keeps
    // its own copy and reads every share first.
    const TDataPacket copia = cdsTitulosLancados->Data();
    // One share per launched title, in row order, read before any title is treated.
    QList<double> partes;
    for (cdsTitulosLancados->First(); !cdsTitulosLancados->Eof(); cdsTitulosLancados->Next())
        partes << SomaTitulosOrigem(c.Empresa, c.Revenda, c.FatOperacao,
                                    cdsTitulosLancados->FieldByName(QStringLiteral("OPERACAO"))->AsInteger());
    bool recarregado = false;
    // The walk stops at the first failure; index i matches the row order the shares were read in.
    for (int i = 0; i < partes.size() && !Erro; ++i) {
        // The copy is restored only after a step that reported a reload, so cursor changes from
        // other steps stay.
        if (recarregado) cdsTitulosLancados->SetData(copia);
        // SetRecNo counts from 1, hence i + 1.
        cdsTitulosLancados->SetRecNo(i + 1);
        recarregado = TrataTituloLancado(c, partes.at(i));
    }
}

// Returns true only when an automatic devolution was generated, which tells the walk that
// cdsTitulosLancados was reloaded.
bool TdmIntegracaoFinanceiraServer::TrataTituloLancado(const TChamadaCancelamento& c, double ParteOrigem) {
    auto titulo = [this](const char* nome) { return cdsTitulosLancados->FieldByName(QLatin1String(nome)); };
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    const QString tipo = titulo("TIPO")->AsString();

    // 1. The condition the title stands for.
    if (tipo == QLatin1String("CH")) {
        // A cheque is matched to its condition by cheque number; failing that, any condition of
        // payment type "H" is used.
        if (!cdsCondicoesNota->Locate(QStringLiteral("NUMERO_CHEQUE"), titulo("TITULO")->AsString()))
            cdsCondicoesNota->Locate(QStringLiteral("TIPO_PAGTO"), QStringLiteral("H"));
    } else if (tipo == QLatin1String("CT")) {
        // A card title whose history mentions "Nova Operacao" goes with a type "R" condition, any
        // other with type "T".
        const bool novaOperacao = titulo("HISTORICO")->AsString().contains(QLatin1String("Nova Operacao"));
        cdsCondicoesNota->Locate(QStringLiteral("TIPO_PAGTO"),
                                 novaOperacao ? QStringLiteral("R") : QStringLiteral("T"));
    }

    // 2. Cash: its reverse posting.
    if (tipo == QLatin1String("CX")) {
        // On an ordinary cancellation the cursor moves to a type "D" condition first. The reverse
        // is written with an empty TestaCaixaAberto, which differs from "N", so the open-box check
        // still runs; the accounting posting is off.
        if (!c.Retorno) cdsCondicoesNota->Locate(QStringLiteral("TIPO_PAGTO"), QStringLiteral("D"));
        GravaTituloCaixa(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, c.TipoIntegracao, QLatin1Char('N'),
                         c.cbPfMensagem, -1, false, QString());
        if (c.Retorno) Integrou = true;
        // A cash reverse never reloads the launched titles.
        return false;
    }

    // 3. A title with payments is never undone.
    if (TituloPossuiPagamento(c.Empresa, c.Revenda)) {
        // Erro ends the walk, so the titles after this one are left untouched.
        Erro = true;
        return false;
    }

    // 4. and 5. A cheque or card the invoice only consumed is moved; other cheques and payables are deleted.
    const QString tipoPagto = cdsCondicoesNota->FieldByName(QStringLiteral("TIPO_PAGTO"))->AsString();
    // A cheque under an "H" condition or a card under an "R" condition is moved to a new financial
    // operation instead of being cancelled.
    if ((tipo == QLatin1String("CH") && tipoPagto == QLatin1String("H")) ||
        (tipo == QLatin1String("CT") && tipoPagto == QLatin1String("R"))) {
        LancaTituloOperacaoFinanceira(c.Empresa, c.Revenda, c.BancoDados, c.Usuario, c.Data, c.cbPfMensagem);
        return false;
    }
    if (tipo == QLatin1String("CH") || tipo == QLatin1String("CP")) {
        ExcluiTitulo(c.Empresa, c.Revenda, c.BancoDados);
        return false;
    }

    // 6. Every other title is cancelled, or only the invoice's share of it returned when it also covers other
    // invoices. What the link of a receivable needs is read before a devolution reloads the titles.
    const TChaveTitulo chave = ChaveLancado(c.Empresa, c.Revenda);
    const double valor = titulo("VAL_TITULO")->AsFloat();
    const double numero = titulo("TITULO")->AsFloat();
    const int cliente = titulo("CLIENTE")->AsInteger();
    const QString duplicata = titulo("DUPLICATA")->AsString();
    const QVariant vencimento = titulo("DTA_VENCIMENTO")->Value();
    // A devolution is generated only when this invoice has a positive share that is smaller than
    // the title. For example, a title of 1000 with a share of 400 returns 400, while a share of 0
    // or of 1000 cancels the whole title.
    const bool devolve = ParteOrigem > 0 && valor > ParteOrigem;
    if (devolve) {
        // These members carry the value, date and invoice number into GeraDevolucaoAutomatica.
        ValorDevolucao = ParteOrigem;
        DataDevolucao = nota("DTA_ENTRADA_SAIDA")->AsDateTime();
        NotaDevolucao = nota("NUMERO_NOTA_FISCAL")->AsInteger();
        GeraDevolucaoAutomatica(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, c.TipoIntegracao, c.cbPfMensagem);
    } else {
        CancelaTitulo(c.Empresa, c.Revenda, c.BancoDados, c.Usuario);
    }
    // Only receivables ("CR") go on to the proposal link.
    if (tipo != QLatin1String("CR")) return devolve;

    // The proposal link is looked for under the condition the receivable was written from.
    AbreConsulta(sdsAuxiliar, QStringLiteral("select CONDICAO, CONTADOR_OPERACAO_CONDICAO from FIN_TITULO") +
                                  chave.CondicaoComTipo());
    // Both values stay null when the receivable row is not found.
    const QVariant condicao = sdsAuxiliar->IsEmpty() ? QVariant() : sdsAuxiliar->Fields()[0]->Value();
    const QVariant contador = sdsAuxiliar->IsEmpty() ? QVariant() : sdsAuxiliar->Fields()[1]->Value();
    sdsAuxiliar->Close();
    // With a counter, the condition is located by CONDICAO and CONTADOR together. Without one, or
    // when that search fails, it is located by CONDICAO alone. A null condition leaves the cursor
    // where it was.
    if (!IsNullValue(condicao) &&
        !(!IsNullValue(contador) &&
          cdsCondicoesNota->Locate(QStringLiteral("CONDICAO;CONTADOR"), QVariantList{condicao, contador})))
        cdsCondicoesNota->Locate(QStringLiteral("CONDICAO"), condicao);
    // The title values captured before the cancel or devolution are used here, and a null due date
    // is passed as 0.
    VinculaPagamentoProposta(c.Empresa, c.Revenda, nota("CONTATO")->AsInteger(), nota("OPERACAO")->AsInteger(), numero,
                             cliente, cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger(), duplicata,
                             QStringLiteral("CR"), c.BancoDados, valor,
                             IsNullValue(vencimento) ? 0 : ValueToDateTime(vencimento), QLatin1Char('C'));
    return devolve;
}

// TotalEstorno starts at the return invoice's total and is raised to the sum of the original
// sale's titles excluded on return when that sum is larger. For example, a total of 500 with 700
// excluded gives 700.
void TdmIntegracaoFinanceiraServer::EstornaEfeitosDevolucao(const TChamadaCancelamento& c) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    cdsInformacaoNota->First();
    double TotalEstorno = nota("TOT_NOTA_FISCAL")->AsFloat();
    double devolucoes = 0, pagamentosPorConta = 0;
    const int original = nota("FATOPERACAO_ORIGINAL")->AsInteger();
    const double excluidos = SomaTitulosExcluidosDevolucao(c.Empresa, c.Revenda, original);
    if (excluidos > TotalEstorno) TotalEstorno = excluidos;
    // From here on, cdsInformacaoNota holds the original sale, so the following OPERACAO and
    // titles are the sale's.
    if (!CarregaInformacaoNota(c.Empresa, c.Revenda, original, QString())) return;
    if (!BuscaTitulosLancados(c.Empresa, c.Revenda, nota("OPERACAO")->AsInteger(), -1, QString(), QString(), QString()))
        return;
    // Titles of type "CX", and titles not flagged for exclusion on return, are skipped.
    for (cdsTitulosLancados->First(); !cdsTitulosLancados->Eof() && !Erro; cdsTitulosLancados->Next()) {
        if (cdsTitulosLancados->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("CX") ||
            cdsTitulosLancados->FieldByName(QStringLiteral("EXCLUI_TITULO_NA_DEVOLUCAO"))->AsString() !=
                QLatin1String("S"))
            continue;
        // Both accumulators carry over from title to title, so all titles together reverse at most
        // TotalEstorno of each kind.
        if (TotalEstorno > devolucoes)
            EstornaDevolucoesTitulo(c.Empresa, c.Revenda, c.BancoDados, TotalEstorno, devolucoes);
        if (TotalEstorno > pagamentosPorConta)
            EstornaPagamentosPorConta(c.Empresa, c.Revenda, c.BancoDados, TotalEstorno, pagamentosPorConta);
    }
}

// --- the launched titles --------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::DevolucaoAutomaticaAtiva(int Empresa, int Revenda) {
    // No parameter row, or a null value, counts as active, just like "S".
    AbreConsulta(sdsParametro, QStringLiteral(" select DEVOLUCAO_AUTOMATICA from FIN_PARAMETRO  where  EMPRESA   = ") +
                                   SqlInteiro(Empresa) + QStringLiteral(" and    REVENDA   = ") + SqlInteiro(Revenda));
    const bool semLinha = sdsParametro->IsEmpty();
    const QVariant valor = semLinha ? QVariant() : sdsParametro->Fields()[0]->Value();
    sdsParametro->Close();
    return semLinha || IsNullValue(valor) || ValueToText(valor) == QLatin1String("S");
}

// Opens the query, rebuilds the structure of cdsTitulosLancados from the query's fields and copies
// every row into it by position. The return value tells whether the query found any row.
bool TdmIntegracaoFinanceiraServer::CopiaTitulosLancados(const QString& Filtro, const QString& Ordem, bool Pagamentos,
                                                         bool ComComoAbater) {
    const QString origem =
        Pagamentos
            ? QStringLiteral(" from FIN_TITULO_PAGAMENTO FT inner join FAT_CLIENTE FC on FT.CLIENTE = FC.CLIENTE")
            : BaseTitulos();
    // The substitute query for advances always uses the title-side columns.
    const QString colunasTitulo = ColunasLancados(false, ComComoAbater);
    AbreConsulta(sdsTitulosLancados,
                 QStringLiteral("select ") + ColunasLancados(Pagamentos, ComComoAbater) + origem + Filtro + Ordem);
    const bool achou = !sdsTitulosLancados->IsEmpty();
    // The dataset is closed and its field definitions cleared, so the new structure matches only
    // this query.
    cdsTitulosLancados->Close();
    cdsTitulosLancados->FieldDefs().clear();
    for (int i = 0; i < sdsTitulosLancados->FieldCount(); ++i) {
        const TField* f = sdsTitulosLancados->Fields()[i];
        cdsTitulosLancados->FieldDefs().Add(f->FieldName, f->DataType, f->Size);
    }
    cdsTitulosLancados->CreateDataSet();
    auto copiaLinha = [this](TDataSet* origem) {
        cdsTitulosLancados->Append();
        // Values go by column index, stopping at the shorter of the two field lists.
        for (int i = 0; i < origem->FieldCount() && i < cdsTitulosLancados->FieldCount(); ++i)
            cdsTitulosLancados->Fields()[i]->SetValue(origem->Fields()[i]->Value());
        cdsTitulosLancados->Post();
    };
    try {
        for (; !sdsTitulosLancados->Eof(); sdsTitulosLancados->Next()) {
            auto campo = [this](const char* nome) { return sdsTitulosLancados->FieldByName(QLatin1String(nome)); };
            // A settled advance is carried by the receivable of the same proposal and number, when there is one.
            if (campo("TIPO")->AsString() == QLatin1String("AD") &&
                campo("STATUS")->AsString() == QLatin1String("PT") &&
                campo("TIPO_COBRANCA")->AsString() != QLatin1String("P")) {
                // The receivable is read with the same column layout, so its row can be copied in
                // place of the advance.
                AbreConsulta(sdsAux,
                             QStringLiteral("select ") + colunasTitulo + BaseTitulos() +
                                 QStringLiteral(" where FT.EMPRESA = ") + SqlInteiroOuNulo(campo("EMPRESA")->Value()) +
                                 QStringLiteral(" and FT.REVENDA = ") + SqlInteiroOuNulo(campo("REVENDA")->Value()) +
                                 QStringLiteral(" and FT.PROPOSTA = ") + SqlInteiroOuNulo(campo("PROPOSTA")->Value()) +
                                 QStringLiteral(" and FT.TITULO = ") + SqlInteiroOuNulo(campo("TITULO")->Value()) +
                                 QStringLiteral(" and FT.DUPLICATA = ") + SqlTexto(campo("DUPLICATA")->AsString()) +
                                 QStringLiteral(" and FT.CLIENTE = ") + SqlInteiroOuNulo(campo("CLIENTE")->Value()) +
                                 QStringLiteral(" and FT.TIPO = 'CR'"));
                const bool receber = !sdsAux->IsEmpty();
                if (receber) copiaLinha(sdsAux);
                sdsAux->Close();
                // When a receivable was copied, the advance row itself is skipped.
                if (receber) continue;
            }
            copiaLinha(sdsTitulosLancados);
        }
    } catch (...) {
        // The query is closed before the exception goes on, so sdsTitulosLancados is not left
        // open.
        sdsTitulosLancados->Close();
        throw;
    }
    sdsTitulosLancados->Close();
    // Callers start from the first copied title.
    cdsTitulosLancados->First();
    return achou;
}

// Titulo -1 selects every title of the operation; any other value narrows the search to that
// number, duplicate and type.
bool TdmIntegracaoFinanceiraServer::BuscaTitulosLancados(int Empresa, int Revenda, int Operacao, int Titulo,
                                                         const QString& Duplicata, const QString& Tipo,
                                                         const QString& TipoIntegracao) {
    QString filtro = QStringLiteral(" where FT.EMPRESA = ") + SqlInteiro(Empresa) +
                     QStringLiteral(" and FT.REVENDA = ") + SqlInteiro(Revenda) +
                     QStringLiteral(" and FT.OPERACAO = ") + SqlInteiro(Operacao);
    if (Titulo != -1)
        filtro += QStringLiteral(" and FT.TITULO = ") + SqlInteiro(Titulo) + QStringLiteral(" and FT.DUPLICATA = ") +
                  SqlTexto(Duplicata) + QStringLiteral(" and FT.TIPO = ") + SqlTexto(Tipo);
    if (CopiaTitulosLancados(filtro, OrdemLancados(), false, true)) return true;

    // Without titles, the operation's payments stand in for them when its condition returns automatically.
    TField* devolucao =
        cdsCondicoesNota->Active() ? cdsCondicoesNota->FindField(QStringLiteral("DEVOLUCAO_AUTOMATICA")) : nullptr;
    // The payment fallback needs an active condition dataset whose DEVOLUCAO_AUTOMATICA is "S",
    // and TipoIntegracao "D". A caller passing an empty TipoIntegracao never gets it.
    if (!devolucao || devolucao->AsString() != QLatin1String("S") || TipoIntegracao != QLatin1String("D")) return false;
    return CopiaTitulosLancados(QStringLiteral(" where FT.EMPRESA = ") + SqlInteiro(Empresa) +
                                    QStringLiteral(" and FT.REVENDA = ") + SqlInteiro(Revenda) +
                                    QStringLiteral(" and FT.OPERACAO = ") + SqlInteiro(Operacao),
                                OrdemLancados(), true, true);
}

TChaveTitulo TdmIntegracaoFinanceiraServer::ChaveLancado(int Empresa, int Revenda) const {
    // The key is taken from the current launched-title row, then its company and store are
    // replaced by the call's values.
    TChaveTitulo chave = TChaveTitulo::De(cdsTitulosLancados, QString());
    chave.Empresa = SqlInteiro(Empresa);
    chave.Revenda = SqlInteiro(Revenda);
    return chave;
}

// Sums every payment of the current title under its key, type included.
bool TdmIntegracaoFinanceiraServer::TituloPossuiPagamento(int Empresa, int Revenda) {
    const QVariant soma =
        BuscaValor(QStringLiteral(" select sum(VAL_PAGAMENTO) PAGAMENTOS    from FIN_TITULO_PAGAMENTO ") +
                   ChaveLancado(Empresa, Revenda).CondicaoComTipo());
    // A sum below 1.00 is a payment too.
    return !IsNullValue(soma) && std::fabs(ValueToFloat(soma)) > kToleranciaPagamento;
}

// --- treating one title -------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CancelaTitulo(int Empresa, int Revenda, const QString& BancoDados, int Usuario) {
    // The title becomes "CA", with today as its cancellation and last-change date.
    // USUARIO_OPERACAO is written only when Usuario is not -1.
    const QString data = SqlData(BancoDados, DataAtual);
    ExecutaGravacao(
        QStringLiteral(" update FIN_TITULO                           set    STATUS = 'CA',") +
        (Usuario != -1 ? QStringLiteral("        USUARIO_OPERACAO = ") + SqlInteiro(Usuario) + QStringLiteral(",")
                       : QString()) +
        QStringLiteral("        DTA_CANCELAMENTO = ") + data + QStringLiteral(",        DTA_ULTIMA_ALTERACAO = ") +
        data + ChaveLancado(Empresa, Revenda).CondicaoComTipo());
}

void TdmIntegracaoFinanceiraServer::ExcluiTitulo(int Empresa, int Revenda, const QString&) {
    // Two keys are used: chave carries the call's company and store, while daLinha keeps the
    // values of the title row and is used only for the VWB_NOTAS_FA3 rows.
    const TChaveTitulo chave = ChaveLancado(Empresa, Revenda);
    const TChaveTitulo daLinha = TChaveTitulo::De(cdsTitulosLancados, QString());
    // The origin rows are matched by the invoice's operation, client and type rather than by title
    // number.
    const QString operacao = SqlTexto(cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO"))->AsString());
    const QString historico =
        QStringLiteral(" where EMPRESA_HISTORICO = ") + chave.Empresa + QStringLiteral(" and REVENDA_HISTORICO = ") +
        chave.Revenda + QStringLiteral(" and TITULO_HISTORICO = ") + chave.Titulo +
        QStringLiteral(" and DUPLICATA_HISTORICO = ") + chave.Duplicata + QStringLiteral(" and CLIENTE_HISTORICO = ") +
        chave.Cliente + QStringLiteral(" and TIPO_HISTORICO = ") + chave.Tipo;
    // Each statement runs whatever became of the one before.
    for (const QString& comando :
         {QStringLiteral("delete from FIN_HISTORICO_TITULO") + historico,
          QStringLiteral("delete from VWB_NOTAS_FA3") + daLinha.CondicaoComTipo(),
          QStringLiteral("delete from GER_PORTARIA") + chave.CondicaoComTipo(),
          QStringLiteral("update VEI_PAGAMENTO set TITULO = NULL, DUPLICATA = NULL, CLIENTE = NULL, TIPO = NULL") +
              chave.CondicaoComTipo(),
          QStringLiteral("delete from FIN_RECIBO") + chave.CondicaoComTipo(),
          QStringLiteral("delete from FIN_TITULO") + chave.CondicaoComTipo(),
          QStringLiteral("delete from FIN_TITULO_ORIGEM where EMPRESA = ") + chave.Empresa +
              QStringLiteral(" and REVENDA = ") + chave.Revenda + QStringLiteral(" and CLIENTE = ") + chave.Cliente +
              QStringLiteral(" and TIPO = ") + chave.Tipo + QStringLiteral(" and OPERACAO = ") + operacao})
        ExecutaGravacao(comando);
}

void TdmIntegracaoFinanceiraServer::LancaTituloOperacaoFinanceira(int Empresa, int Revenda, const QString& BancoDados,
                                                                  int Usuario, rtl::TDateTime Data,
                                                                  TDBXCallback* cbPfMensagem) {
    // The installment of the posting comes from the duplicate; one that is not a number stops the call here.
    const QString parcela =
        ZerosEsquerda(rtl::StrToInt(cdsTitulosLancados->FieldByName(QStringLiteral("DUPLICATA"))->AsString()), 2);
    // The key is read before the new operation is created, while the cursor still stands on the
    // title.
    const TChaveTitulo chave = ChaveLancado(Empresa, Revenda);
    // The title is moved to the new financial operation and its history replaced. The posting then
    // uses that operation as both bounds, together with the installment and Data as text.
    const int operacao = CriaOperacaoFinanceira(Empresa, Revenda, cbPfMensagem, Data, Usuario, BancoDados);
    ExecutaGravacao(QStringLiteral(" update fin_titulo  set    operacao = ") + SqlInteiro(operacao) +
                    QStringLiteral(",        historico = ") + SqlTexto(QStringLiteral("Lançamento de cheque")) +
                    chave.CondicaoComTipo());
    if (!LancaContabilidade(QStringLiteral("L"), sdsTitulosLancados->SQLConnection(), Empresa, Revenda, operacao,
                            operacao, Usuario, cbPfMensagem, SqlNulo(), rtl::DateTimeToStr(Data), 0, parcela, 0,
                            QString()))
        Erro = true;
}

// Sums the origin values this invoice operation put into the given title operation. A sum that is
// not positive gives 0, which TrataTituloLancado reads as no share.
double TdmIntegracaoFinanceiraServer::SomaTitulosOrigem(int Empresa, int Revenda, int FatOperacao, int Operacao) {
    const double soma = ValueToFloat(BuscaValor(
        QStringLiteral("select Sum(VAL_TITULO) as Soma_titulos_origem from FIN_TITULO_ORIGEM where EMPRESA = ") +
        SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) +
        QStringLiteral(" and FATOPERACAO = ") + SqlInteiro(FatOperacao) + QStringLiteral(" and OPERACAO = ") +
        SqlInteiro(Operacao)));
    return soma > 0 ? soma : 0;
}

// Counts only titles flagged for exclusion on return whose condition does not return
// automatically; a title without a matching condition counts as not automatic.
double TdmIntegracaoFinanceiraServer::SomaTitulosExcluidosDevolucao(int Empresa, int Revenda, int FatOperacao) {
    const double soma = ValueToFloat(BuscaValor(
        QStringLiteral("select Sum(T.VAL_TITULO) as Soma_titulos_origem from FIN_TITULO T"
                       " left outer join FAT_CONDICAO_PAGAMENTO C on T.EMPRESA = C.EMPRESA and T.CONDICAO = C.CONDICAO"
                       " where T.EMPRESA = ") +
        SqlInteiro(Empresa) + QStringLiteral(" and T.REVENDA = ") + SqlInteiro(Revenda) +
        QStringLiteral(" and T.FATOPERACAO = ") + SqlInteiro(FatOperacao) +
        QStringLiteral(" and COALESCE(C.DEVOLUCAO_AUTOMATICA, 'N') <> 'S'") +
        QStringLiteral(" and T.EXCLUI_TITULO_NA_DEVOLUCAO = 'S'")));
    return soma > 0 ? soma : 0;
}

// --- advance uses ---------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::EstornaUsoAdiantamentos(int Empresa, int Revenda, int Operacao,
                                                            const QString& BancoDados) {
    // For each advance condition (payment type "A" or "B"), the matching advance payment of this
    // operation is the one with the same value and the invoice's entry/exit date.
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    const QString data =
        SqlData(BancoDados, cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
    const QString empresa = SqlInteiro(Empresa);
    for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof(); cdsCondicoesNota->Next()) {
        const QString tipoPagto = condicao("TIPO_PAGTO")->AsString();
        if (tipoPagto != QLatin1String("A") && tipoPagto != QLatin1String("B")) continue;
        const QString valor = SqlValor(condicao("VAL_OPERACAO_CONDICAO")->AsFloat());
        AbreConsulta(sdsAuxiliar, QStringLiteral(" select TITULO,         DUPLICATA,         CLIENTE,           REVENDA"
                                                 " from   FIN_TITULO_PAGAMENTO  where  EMPRESA   = ") +
                                      empresa + QStringLiteral(" and    REVENDA_PAGAMENTO   = ") + SqlInteiro(Revenda) +
                                      QStringLiteral(" and    OPERACAO  = ") + SqlInteiro(Operacao) +
                                      QStringLiteral(" and    TIPO      = 'AD' and    VAL_PAGAMENTO = ") + valor +
                                      QStringLiteral(" and    DTA_PAGAMENTO = ") + data +
                                      QStringLiteral(" order by REVENDA, TITULO, DUPLICATA, CLIENTE"));
        // A condition without a matching payment is skipped after the query is closed.
        if (sdsAuxiliar->IsEmpty()) {
            sdsAuxiliar->Close();
            continue;
        }
        // The advance key takes the company of the call and the store, number, duplicate and
        // client of the first matching payment.
        const TChaveTitulo adiantamento{empresa,
                                        SqlInteiroOuNulo(sdsAuxiliar->FieldByName(QStringLiteral("REVENDA"))->Value()),
                                        SqlInteiroOuNulo(sdsAuxiliar->FieldByName(QStringLiteral("TITULO"))->Value()),
                                        SqlTexto(sdsAuxiliar->FieldByName(QStringLiteral("DUPLICATA"))->AsString()),
                                        SqlInteiroOuNulo(sdsAuxiliar->FieldByName(QStringLiteral("CLIENTE"))->Value()),
                                        QStringLiteral("'AD'")};
        sdsAuxiliar->Close();
        const QString doPagamento =
            QStringLiteral(" and    VAL_PAGAMENTO = ") + valor + QStringLiteral(" and    DTA_PAGAMENTO = ") + data;
        // Receipts of the matching payments are deleted before the payments themselves.
        ExecutaGravacao(
            QStringLiteral(" delete from   FIN_RECIBO ") + adiantamento.CondicaoComTipo() +
            QStringLiteral(" and    NRO_PAGAMENTO IN  (select FTP.NRO_PAGAMENTO from FIN_TITULO_PAGAMENTO FTP"
                           " where FTP.EMPRESA = ") +
            empresa + QStringLiteral(" and FTP.REVENDA = ") + SqlInteiro(Revenda) +
            QStringLiteral(" and FTP.TITULO = ") + adiantamento.Titulo + QStringLiteral(" and FTP.DUPLICATA = ") +
            adiantamento.Duplicata + QStringLiteral(" and FTP.CLIENTE = ") + adiantamento.Cliente +
            QStringLiteral(" and FTP.TIPO = 'AD' and FTP.VAL_PAGAMENTO = ") + valor +
            QStringLiteral(" and FTP.DTA_PAGAMENTO = ") + data + QStringLiteral(")"));
        ExecutaGravacao(QStringLiteral(" delete from   FIN_TITULO_PAGAMENTO ") + adiantamento.CondicaoComTipo() +
                        QStringLiteral(" and    OPERACAO  = ") + SqlInteiro(Operacao) + doPagamento);
        // What is still used of the advance decides whether it is open again.
        const QVariant usado = BuscaValor(QStringLiteral(" select Sum(VAL_PAGAMENTO) VAL_PAGAMENTO  from   "
                                                         "FIN_TITULO_PAGAMENTO ") +
                                          adiantamento.CondicaoComTipo());
        // A remaining use above the settlement tolerance leaves the advance partly used ("PP");
        // otherwise it is open again ("EM").
        const bool emUso = !IsNullValue(usado) && ValueToFloat(usado) > kToleranciaQuitacao;
        ExecutaGravacao(QStringLiteral(" update fin_titulo ") +
                        (emUso ? QStringLiteral(" set    status = 'PP'") : QStringLiteral(" set    status = 'EM'")) +
                        QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + SqlData(BancoDados, DataAtual) +
                        adiantamento.CondicaoComTipo());
    }
}

// --- the return road on the original sale ---------------------------------------------------------------------------

double TdmIntegracaoFinanceiraServer::SomaDoTitulo(const QString& Tabela, const QString& Coluna,
                                                   const TChaveTitulo& Chave) {
    // Returns the rounded sum of one column over the rows of the titled key; the status decisions
    // below compare against it.
    return ArredondaCentavos(ValueToFloat(BuscaValor(QStringLiteral(" select sum (") + Coluna +
                                                     QStringLiteral(")  from   ") + Tabela + Chave.CondicaoComTipo())));
}

void TdmIntegracaoFinanceiraServer::AtualizaStatusTitulo(const TChaveTitulo& Chave, const QString& BancoDados,
                                                         const QString& Status) {
    // Writes the status together with today as the last-change date.
    ExecutaGravacao(QStringLiteral(" update fin_titulo  set    STATUS = ") + SqlTexto(Status) +
                    QStringLiteral(" ,      DTA_ULTIMA_ALTERACAO = ") + SqlData(BancoDados, DataAtual) +
                    Chave.CondicaoComTipo());
}

void TdmIntegracaoFinanceiraServer::EstornaDevolucoesTitulo(int Empresa, int Revenda, const QString& BancoDados,
                                                            double& TotalEstorno, double& Acumulado) {
    // chave addresses the rows to change, while the devolutions are read under the row's own key.
    const TChaveTitulo chave = ChaveLancado(Empresa, Revenda);
    const TChaveTitulo daLinha = TChaveTitulo::De(cdsTitulosLancados, QString());
    // When AbreCopia reports false, nothing is changed on this title.
    if (!AbreCopia(sdsDevolucoes, cdsDevolucoes,
                   QStringLiteral(" select VAL_DEVOLUCAO,           NRO_DEVOLUCAO     from   FIN_DEVOLUCAO  ") +
                       daLinha.CondicaoComTipo() + QStringLiteral(" order by NRO_DEVOLUCAO")))
        return;
    // Devolutions are taken in number order until the accumulated value reaches the total.
    for (cdsDevolucoes->First(); !cdsDevolucoes->Eof() && !Erro && Acumulado < TotalEstorno; cdsDevolucoes->Next()) {
        const double resto = TotalEstorno - Acumulado;
        const double valor = cdsDevolucoes->FieldByName(QStringLiteral("VAL_DEVOLUCAO"))->AsFloat();
        const QString daDevolucao =
            chave.CondicaoComTipo() + QStringLiteral(" and NRO_DEVOLUCAO = ") +
            SqlInteiro(cdsDevolucoes->FieldByName(QStringLiteral("NRO_DEVOLUCAO"))->AsInteger());
        // A devolution larger than what is left is reduced by the rest; any other is deleted. For
        // example, with a total of 500, devolutions of 300 and 400 give: 300 deleted, then 400
        // reduced by 200 to 200.
        ExecutaGravacao(valor > resto ? QStringLiteral(" update FIN_DEVOLUCAO                        set    "
                                                       "VAL_DEVOLUCAO = (VAL_DEVOLUCAO - ") +
                                            SqlValor(resto) + QStringLiteral(")") + daDevolucao
                                      : QStringLiteral(" delete from FIN_DEVOLUCAO ") + daDevolucao);
        // The full devolution value is added even when it was only reduced, so in the example the
        // sum becomes 700 and the loop ends.
        Acumulado += valor;
    }

    const double pago = SomaDoTitulo(QStringLiteral("fin_titulo_pagamento"), QStringLiteral("val_pagamento"), chave);
    const double devolvido = SomaDoTitulo(QStringLiteral("fin_devolucao"), QStringLiteral("val_devolucao"), chave);
    const double valorTitulo = cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat();
    // A payable advance lowers the accumulated value by twice its title value, which leaves more
    // to reverse on the following titles.
    if (cdsTitulosLancados->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("AD") &&
        cdsTitulosLancados->FieldByName(QStringLiteral("PAGAR_RECEBER"))->AsString() == QLatin1String("P"))
        Acumulado -= 2 * valorTitulo;
    // The title is "PT" when payments and devolutions cover its value within the tolerance, "EM"
    // when nothing is paid, and "PP" otherwise.
    const QString status = valorTitulo <= pago + devolvido + kToleranciaQuitacao ? QStringLiteral("PT")
                           : pago <= kToleranciaQuitacao                         ? QStringLiteral("EM")
                                                                                 : QStringLiteral("PP");
    AtualizaStatusTitulo(chave, BancoDados, status);
}

void TdmIntegracaoFinanceiraServer::EstornaPagamentosPorConta(int Empresa, int Revenda, const QString& BancoDados,
                                                              double& TotalEstorno, double& Acumulado) {
    const TChaveTitulo chave = ChaveLancado(Empresa, Revenda);
    const TChaveTitulo daLinha = TChaveTitulo::De(cdsTitulosLancados, QString());
    // Only payments on account (TIPO_COBRANCA "P") of the title are read, in number order; when
    // AbreCopia reports false, nothing is changed.
    if (!AbreCopia(sdsPagamentoPorConta, cdsPagamentoPorConta,
                   QStringLiteral(" select VAL_PAGAMENTO,           NRO_PAGAMENTO     from   FIN_TITULO_PAGAMENTO ") +
                       daLinha.CondicaoComTipo() +
                       QStringLiteral(" and    TIPO_COBRANCA    = 'P' order by NRO_PAGAMENTO")))
        return;
    for (cdsPagamentoPorConta->First(); !cdsPagamentoPorConta->Eof() && !Erro; cdsPagamentoPorConta->Next()) {
        const double resto = TotalEstorno - Acumulado;
        const double valor = cdsPagamentoPorConta->FieldByName(QStringLiteral("VAL_PAGAMENTO"))->AsFloat();
        // Only a payment that fits in what is left is deleted. For example, with a total of 500,
        // payments of 300 and 300 give: the first deleted, and the second kept because it is over
        // the remaining 200.
        if (valor <= resto)
            ExecutaGravacao(
                QStringLiteral(" delete from FIN_TITULO_PAGAMENTO ") + chave.CondicaoComTipo() +
                QStringLiteral(" and    NRO_PAGAMENTO = ") +
                SqlInteiro(cdsPagamentoPorConta->FieldByName(QStringLiteral("NRO_PAGAMENTO"))->AsInteger()) +
                QStringLiteral(" and    TIPO_COBRANCA    = 'P'"));
        // Kept payments are counted too, so once the total is reached no later payment is deleted.
        Acumulado += valor;
        // The status is recomputed after each payment: "PP" while payments above the tolerance
        // remain, "EM" otherwise.
        const double pago =
            SomaDoTitulo(QStringLiteral("fin_titulo_pagamento"), QStringLiteral("val_pagamento"), chave);
        AtualizaStatusTitulo(chave, BancoDados,
                             pago > kToleranciaQuitacao ? QStringLiteral("PP") : QStringLiteral("EM"));
    }
}
