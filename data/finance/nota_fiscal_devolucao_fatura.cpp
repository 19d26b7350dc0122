// The matching of the term titles on a return: the amount of a term or single-installment return condition is
// placed on the original sale's open titles in the order the customer chose; the trade-in advance balance pays
// first, the rest is returned, and what no title absorbs becomes a difference title.
#include <algorithm>
#include <cmath>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/literais_sql.h"
#include "data/finance/nota_fiscal_devolucao.h"
#include "data/finance/nota_fiscal_devolucao_sql.h"
#include "platform/data/values.h"

using namespace dal;
using namespace fin;
using devolucao::kTolerancia;

namespace {

// The sale's titles are those numbered with the invoice number (the largest vehicle or item invoice number).
const char* const kNumeroDaNota =
    " and FT.TITULO = coalesce((select max(VEIC.NUMERO_NOTA_FISCAL) from FAT_MOVIMENTO_VEICULO VEIC"
    " where VEIC.EMPRESA = FMC.EMPRESA and VEIC.REVENDA = FMC.REVENDA"
    " and VEIC.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and VEIC.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
    " and VEIC.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and VEIC.CONTADOR = FMC.CONTADOR),"
    " (select max(ITEM.NUMERO_NOTA_FISCAL) from FAT_MOVIMENTO_ITEM ITEM"
    " where ITEM.EMPRESA = FMC.EMPRESA and ITEM.REVENDA = FMC.REVENDA"
    " and ITEM.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and ITEM.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
    " and ITEM.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and ITEM.CONTADOR = FMC.CONTADOR))";

bool Igual(double a, double b) {
    return std::fabs(a - b) <= kTolerancia;
}

bool MesmaChave(const TTituloPagoOuDevolvido& e, const TTituloOrigem& t) {
    return e.FEmpresa == t.FEmpresa && e.FRevenda == t.FRevenda && e.FTitulo == t.FTitulo &&
           e.FDuplicata == t.FDuplicata && e.FCliente == t.FCliente && e.FTipo == t.FTipo;
}

} // namespace

void TNotaFiscalDevolucao::CarregaTitulosFatura(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    auto condicao = [&m](const char* nome) { return m.cdsCondicoesNota->FieldByName(QLatin1String(nome)); };

    // The customer's deduction order; without one the condition is left alone.
    const QString ordem = ValueToText(m.BuscaValor(
        QStringLiteral("Select COMO_ABATER_TITULOS_DEVOLUCAO  from  FAT_CLIENTE                 where CLIENTE   = ") +
        SqlInteiro(m.cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger())));
    QString ordenacao;
    if (ordem == QLatin1String("D"))
        ordenacao = QStringLiteral(" order by TIPO, TITULO, DUPLICATA DESC");
    else if (ordem == QLatin1String("C"))
        ordenacao = QStringLiteral(" order by TIPO, TITULO, DUPLICATA");
    else
        return;
    // No finished sale: nothing to return, and nothing to make up for.
    if (!VendaOriginalExiste(FatOperacaoOriginal)) return;

    const QString colunas =
        QStringLiteral("FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA, FT.TIPO, FT.CLIENTE, FT.DEPARTAMENTO,"
                       " FT.TIPO_COBRANCA, FOC.CONDICAO, FCP.DES_CONDICAO DESCRICAO_CONDICAO,"
                       " FOC.VAL_OPERACAO_CONDICAO VALOR_CONDICAO, ") +
        devolucao::ValorDevolver(true) + QStringLiteral(", FT.STATUS, FT.CAIXA, FT.BANCO, FT.ORIGEM, FT.OPERACAO");
    // 1. The sale's own term titles; 2. the receivables of its proposal, paired with an advance the sale made.
    const QString proprios = QStringLiteral("select ") + colunas +
                             devolucao::DaVenda(FEmpresa, FRevenda, FatOperacaoOriginal, true) +
                             QStringLiteral(" and FT.ORIGEM_FORMULA_CUSTEIO is null and FOC.CONDICAO = FT.CONDICAO"
                                            " and (FCP.TIPO_PAGTO in ('F','N'))") +
                             QLatin1String(kNumeroDaNota);
    const QString proposta =
        QStringLiteral("select ") + colunas + devolucao::DaVenda(FEmpresa, FRevenda, FatOperacaoOriginal, false) +
        QStringLiteral(" and (FCP.TIPO_PAGTO = 'B') and FT.EMPRESA = FMC.EMPRESA and FT.REVENDA = FMC.REVENDA"
                       " and FT.TIPO = 'CR' and coalesce(FT.STATUS, ' ') <> 'CA' and FT.PROPOSTA is not null"
                       " and exists (select 1 from FIN_TITULO AD where AD.EMPRESA = FT.EMPRESA"
                       " and AD.REVENDA = FT.REVENDA and AD.CLIENTE = FT.CLIENTE and AD.PROPOSTA = FT.PROPOSTA"
                       " and AD.TIPO = 'AD' and AD.OPERACAO = FMC.OPERACAO and coalesce(AD.STATUS, ' ') <> 'CA')") +
        QLatin1String(kNumeroDaNota);

    TSQLDataSet* sds = m.sdsAuxiliarA;
    devolucao::TConsulta consulta(sds);
    m.AbreConsulta(sds, QStringLiteral("select * from (") + proprios + QStringLiteral(" union ") + proposta +
                            QStringLiteral(") TITULOS") + ordenacao);

    const bool integra = condicao("INT_CONTABIL_DEV")->AsString() == QLatin1String("T");
    double resto = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    bool quitado = false;
    TTituloOrigem t;
    TTituloOrigem anterior;
    bool primeiro = true;
    for (sds->First(); !sds->Eof(); sds->Next()) {
        TTituloOrigem linha;
        devolucao::LeChave(sds, linha);
        // 1. A title repeated by the union's two halves is treated once.
        const bool repetido = !primeiro && linha.FEmpresa == anterior.FEmpresa && linha.FRevenda == anterior.FRevenda &&
                              linha.FTitulo == anterior.FTitulo && linha.FDuplicata == anterior.FDuplicata &&
                              linha.FCliente == anterior.FCliente && linha.FTipo == anterior.FTipo;
        anterior = linha;
        primeiro = false;
        if (repetido) continue;

        // 2. What earlier conditions of this return took from the title.
        const double v = sds->FieldByName(QStringLiteral("VALOR_DEVOLVER"))->AsFloat();
        double saldo = 0;
        bool tocado = false;
        bool tomado = false;
        for (int i = 0; i < FTitulosPagoOuDevolvido.Count(); ++i) {
            TTituloPagoOuDevolvido& e = *FTitulosPagoOuDevolvido.GetTituloPagoOuDevolvido(i);
            if (!MesmaChave(e, linha)) continue;
            if (Igual(v, e.FValorDevolvido + e.FValorPago)) {
                tomado = true;
                break;
            }
            saldo = v - (e.FValorPago + e.FValorDevolvido);
            tocado = true;
            e.FValorDevolvido = e.FValorPago + e.FValorDevolvido + saldo;
        }
        if (tomado) continue;

        // 3. The working item from the row.
        devolucao::LeChave(sds, t);
        t.FDepartamento = sds->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger();
        devolucao::LeDados(sds, t);
        t.FOperacao = sds->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
        t.FCondicao = condicao("CONDICAO")->AsInteger();
        t.FDescricaoCondicao = condicao("DES_CONDICAO")->AsString();
        t.FValorDevolucao = v;
        t.FDevolucaoAutomatica = true;
        t.FIntegraPeloTitulo = integra;

        // 4. Nothing left to place, or nothing open.
        if (quitado || v <= kTolerancia) {
            t.FValorDevolucao = 0;
            t.FValorPagamento = 0;
            FTitulosFatDupFinanADCR.Add(t);
            continue;
        }

        // 5. The advance balance pays first; the devolution takes what the return still covers.
        const double aberto = saldo > kTolerancia ? saldo : v;
        const double a = m.ValorAdTroco;
        if (resto >= v - kTolerancia) {
            if (a > aberto + kTolerancia) {
                t.FValorDevolucao = 0;
                t.FValorPagamento = aberto;
            } else {
                t.FValorDevolucao = aberto - a;
                t.FValorPagamento = a;
            }
            t.FStatusDevolucao = Igual(t.FValorDevolucao, 0) && t.FValorPagamento > kTolerancia ? QStringLiteral("PT")
                                                                                                : QStringLiteral("DE");
        } else {
            if (saldo > kTolerancia) {
                t.FValorPagamento = std::min(a, saldo);
                t.FValorDevolucao = saldo - t.FValorPagamento;
            } else if (a > resto + kTolerancia) {
                t.FValorDevolucao = 0;
                t.FValorPagamento = resto;
            } else {
                t.FValorPagamento = a;
                t.FValorDevolucao = v - a;
            }
            // The devolution never goes beyond what the return still covers, so the advance and the return
            // together never settle more than the title has open.
            const bool limitado = t.FValorDevolucao > resto + kTolerancia;
            if (limitado) t.FValorDevolucao = resto;
            if ((tocado && !limitado) || Igual(t.FValorDevolucao + t.FValorPagamento, aberto))
                t.FStatusDevolucao = QStringLiteral("DE");
            else if (t.FValorPagamento > kTolerancia)
                t.FStatusDevolucao = QStringLiteral("PP");
            else
                t.FStatusDevolucao = QStringLiteral("EM");
        }
        m.ValorAdTroco = a - t.FValorPagamento;
        t.FHistoricoDevolucao = QStringLiteral("Devolução efetuada no processo de devolução automática.");
        resto -= t.FValorDevolucao;
        quitado = Igual(resto, 0);
        TTituloPagoOuDevolvido tomadoAgora;
        tomadoAgora.FEmpresa = t.FEmpresa;
        tomadoAgora.FRevenda = t.FRevenda;
        tomadoAgora.FTipo = t.FTipo;
        tomadoAgora.FTitulo = t.FTitulo;
        tomadoAgora.FDuplicata = t.FDuplicata;
        tomadoAgora.FCliente = t.FCliente;
        tomadoAgora.FValorDevolvido = t.FValorDevolucao;
        tomadoAgora.FValorPago = t.FValorPagamento;
        FTitulosPagoOuDevolvido.Add(tomadoAgora);
        // 7. The title goes to the list.
        FTitulosFatDupFinanADCR.Add(t);
    }

    if (!quitado && resto > kTolerancia)
        FTitulosDiferenca.Add(NovoTituloDiferenca(TCarga::Fatura, resto, cbPfMensagem));
}
