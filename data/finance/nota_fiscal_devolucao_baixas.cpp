// The writing of a return's decisions: the devolutions and on-account payments of the original titles (with
// their accounting postings when asked), the settlement of the trade-in advances, and the difference titles.
#include <cmath>

#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "data/finance/nota_fiscal_devolucao.h"
#include "data/finance/nota_fiscal_devolucao_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;
using namespace fin;
using devolucao::kTolerancia;

namespace {

// A cash box, bank or origin text as a number: -1 when empty; rtl::EConvertError when it is not a number.
int NumeroOuMenosUm(const QString& texto) {
    return texto.trimmed().isEmpty() ? -1 : rtl::StrToInt(texto.trimmed());
}

TChaveTitulo Chave(const TTituloOrigem& t) {
    return {SqlInteiro(t.FEmpresa), SqlInteiro(t.FRevenda), SqlInteiro(t.FTitulo),
            SqlTexto(t.FDuplicata), SqlInteiro(t.FCliente), SqlTexto(t.FTipo)};
}

// A date of the title, or null when it has none.
QString DataOuNulo(const QString& bancoDados, rtl::TDateTime data) {
    return data == 0 ? SqlNulo() : SqlData(bancoDados, data);
}

} // namespace

// --- the three writers of an original title ---------------------------------------------------------------

void TNotaFiscalDevolucao::DevolveTitulo(TTituloOrigem& ATituloOrigem, const QString& BancoDados,
                                         TDBXCallback* cbPfMensagem, bool IntegraContabil) {
    Baixa(ATituloOrigem,
          {true, IntegraContabil || ATituloOrigem.FIntegraPeloTitulo, QString(), ATituloOrigem.FStatusDevolucao},
          BancoDados, cbPfMensagem);
}

void TNotaFiscalDevolucao::BaixaTituloPorConta(TTituloOrigem& ATituloOrigem, const QString& BancoDados,
                                               TDBXCallback* cbPfMensagem) {
    Baixa(ATituloOrigem, {false, ATituloOrigem.FIntegraPeloTitulo, QString(), ATituloOrigem.FStatusDevolucao},
          BancoDados, cbPfMensagem);
}

void TNotaFiscalDevolucao::BaixaAdiantamentoTroco(TTituloOrigem& ATituloOrigem, const QString& BancoDados,
                                                  TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    Baixa(ATituloOrigem, {false, ATituloOrigem.FIntegraPeloTitulo, QStringLiteral("R"), QStringLiteral("PT")},
          BancoDados, cbPfMensagem);

    // 9. What the advance balance calls for becomes a new title, written with the other difference titles.
    const double pago = ATituloOrigem.FValorPagamento;
    const double saldo = m.ValorAdTroco;
    const bool igual = std::fabs(pago - saldo) <= kTolerancia;
    if (m.Erro || saldo <= kTolerancia || !(pago - saldo > kTolerancia || igual)) return;
    TTituloDiferenca d = NovoTituloDiferenca(TCarga::Troco, igual ? pago : pago - saldo, cbPfMensagem);
    d.FHistorico = QStringLiteral("Título gerado no processo de devolução automática referente ao adiantamento de "
                                  "troco na troca ") +
                   QString::number(ATituloOrigem.FTitulo) + QStringLiteral(" - ") + ATituloOrigem.FDuplicata;
    FTitulosDiferenca.Add(d);
}

void TNotaFiscalDevolucao::Baixa(TTituloOrigem& t, const TBaixa& b, const QString& BancoDados,
                                 TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    auto nota = [&m](const char* nome) { return m.cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    // A protected step: a database or conversion error sets Erro and the writer goes on.
    auto protegido = [&m](auto&& passo) {
        try {
            passo();
        } catch (const rtl::EDatabaseError& e) {
            m.RepassaConflito(e);
            m.Erro = true;
        } catch (const rtl::EConvertError&) {
            m.Erro = true;
        }
    };
    TSQLConnection* conexao = m.sdsIntegraFinanceiro->SQLConnection();
    const TChaveTitulo chave = Chave(t);

    // 1. and 2. The cross reference of an accounted writer; none, or a failure before, ends it.
    int refCruzada = -1;
    if (b.Contabil) {
        protegido([&] {
            const bool caixaBanco = b.Devolucao;
            const int caixa = caixaBanco ? NumeroOuMenosUm(t.FCaixa) : -1;
            const int banco = caixaBanco ? NumeroOuMenosUm(t.FBanco) : -1;
            const int origem = NumeroOuMenosUm(t.FOrigem);
            double revendaLancamento = 0;
            QString mensagem;
            refCruzada = BuscaRefCruzada(t.FEmpresa, t.FRevenda, caixa, banco, origem, t.FTipo,
                                         b.Devolucao ? QStringLiteral("DV") : QStringLiteral("PG"),
                                         b.Devolucao ? t.FTipoCobranca : QStringLiteral("P"), revendaLancamento,
                                         mensagem, cbPfMensagem, true, b.UltimoArgumento);
        });
        if (refCruzada == -1 || m.Erro) {
            m.Erro = true;
            return;
        }
    }

    // 3. The next devolution or payment number of the title.
    const char* tabela = b.Devolucao ? "FIN_DEVOLUCAO" : "FIN_TITULO_PAGAMENTO";
    const char* coluna = b.Devolucao ? "NRO_DEVOLUCAO" : "NRO_PAGAMENTO";
    const QVariant ultimo = m.BuscaValor(QStringLiteral("select max(") + QLatin1String(coluna) +
                                         QStringLiteral(") from ") + QLatin1String(tabela) + chave.CondicaoComTipo());
    const int numero = (IsNullValue(ultimo) ? 0 : int(ValueToInt64(ultimo))) + 1;

    // 4. The financial operation of an accounted writer.
    int operacao = 0;
    if (b.Contabil)
        protegido([&] {
            operacao = m.EmTransacao()
                           ? m.BuscaProximoNumeroTran(conexao, t.FEmpresa, t.FRevenda, QStringLiteral("GER_OPERACAO"),
                                                      QStringLiteral("OPERACAO"), 1)
                           : m.BuscaProximoNumero(t.FEmpresa, t.FRevenda, QStringLiteral("GER_OPERACAO"),
                                                  QStringLiteral("OPERACAO"), 1);
            TLinha linha;
            linha("EMPRESA", SqlInteiro(t.FEmpresa))("REVENDA", SqlInteiro(t.FRevenda))(
                "OPERACAO", SqlInteiro(operacao))("DTA_OPERACAO", SqlData(BancoDados, FAplicacao->DataProcessamento()))(
                "DES_OPERACAO", SqlTexto(QStringLiteral("Operacao Financeira")))("USUARIO",
                                                                                 SqlInteiro(FAplicacao->Usuario()));
            m.ExecutaGravacao(linha.Insercao(QStringLiteral("GER_OPERACAO")));
        });

    // 5. The devolution or the payment (written even after an earlier failure when not accounted).
    const QString data = SqlData(BancoDados, m.DataDevolucao);
    const QString usuario = SqlInteiroOuNulo(nota("USUARIO")->Value());
    TLinha linha;
    if (b.Devolucao) {
        linha("EMPRESA", chave.Empresa)("REVENDA", chave.Revenda)("TITULO", chave.Titulo)("DUPLICATA", chave.Duplicata)(
            "CLIENTE", chave.Cliente)("TIPO", chave.Tipo)("USUARIO", usuario)("NRO_DEVOLUCAO", SqlInteiro(numero))(
            "DTA_DEVOLUCAO", data)("VAL_DEVOLUCAO", SqlValor(t.FValorDevolucao))(
            "HISTORICO", SqlTexto(QStringLiteral("Nota Fiscal Devolução: ") + QString::number(m.NotaDevolucao) +
                                  QStringLiteral("\r\n") + t.FHistoricoDevolucao));
        if (b.Contabil) linha("OPERACAO", SqlInteiro(operacao));
    } else {
        linha = LinhaPagamento(chave, numero, SqlInteiro(t.FDepartamento), data, t.FValorPagamento, t.FRevenda);
        linha("USUARIO", usuario);
        if (b.Contabil) linha("OPERACAO", SqlInteiro(operacao))("REFCRUZADA", SqlInteiro(refCruzada));
    }
    m.ExecutaGravacao(linha.Insercao(QLatin1String(tabela)));

    // 6. The accounting posting (its answer is not read).
    if (b.Contabil && !m.Erro)
        protegido([&] {
            LancaContabilidade(b.Devolucao ? QStringLiteral("D") : QStringLiteral("P"), conexao, t.FEmpresa, t.FRevenda,
                               operacao, t.FOperacao, FAplicacao->Usuario(), cbPfMensagem, SqlNulo(),
                               QStringLiteral("0"), 0, t.FDuplicata, refCruzada, QString::number(t.FTitulo));
        });

    // 7. The title's status.
    if (!m.Erro)
        m.ExecutaGravacao(QStringLiteral(" update FIN_TITULO    set STATUS               = ") + SqlTexto(b.Status) +
                          QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + SqlData(BancoDados, m.DataAtual) +
                          chave.CondicaoComTipo());

    // 8. A devolution removes the return's origin rows of the sale's operation.
    if (b.Devolucao && !m.Erro) {
        const QVariant operacaoVenda = m.BuscaValor(
            QStringLiteral(" select OPERACAO   from FAT_MOVIMENTO_CAPA  where EMPRESA     = ") + SqlInteiro(FEmpresa) +
            QStringLiteral(" and REVENDA = ") + SqlInteiro(FRevenda) + QStringLiteral(" and FATOPERACAO = ") +
            SqlInteiroOuNulo(nota("FATOPERACAO_ORIGINAL")->Value()));
        m.ExecutaGravacao(QStringLiteral(" delete   from FIN_TITULO_ORIGEM  where EMPRESA     = ") +
                          SqlInteiro(FEmpresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(FRevenda) +
                          QStringLiteral(" and FATOPERACAO = ") + SqlInteiroOuNulo(nota("FATOPERACAO")->Value()) +
                          QStringLiteral(" and OPERACAO = ") + SqlInteiroOuNulo(operacaoVenda));
    }
}

// --- difference titles ------------------------------------------------------------------------------------

void TNotaFiscalDevolucao::GravaTituloDiferenca(TTituloDiferenca& ATituloDiferenca, const QString& BancoDados,
                                                TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    TTituloDiferenca& d = ATituloDiferenca;
    // A cross reference the lookup did not find (its message was sent) stops the title: it would be posted
    // under a code that does not exist.
    if (d.FRefCruzada == QLatin1String("-1")) {
        m.Erro = true;
        return;
    }
    const bool comRefCruzada = d.FRefCruzada != SqlNulo();
    TLinha linha;
    linha("EMPRESA", SqlInteiro(d.FEmpresa))("REVENDA", SqlInteiro(d.FRevenda))(
        "FATOPERACAO", SqlInteiro(d.FFatOperacao))("TIPO", SqlTexto(d.FTipo.trimmed()))("PAGAR_RECEBER",
                                                                                        SqlTexto(d.FPagarReceber))(
        "TITULO", SqlInteiro(d.FTitulo))("DUPLICATA", SqlTexto(d.FDuplicata))("VAL_TITULO", SqlValor(d.FValorTitulo))(
        "TIPO_COBRANCA", SqlTexto(d.FTipoCobranca))("AUTORIZACAO", SqlTexto(d.FAutorizacao))(
        "STATUS", SqlTexto(d.FStatus))("CLIENTE", SqlInteiro(d.FCliente))("OPERACAO", SqlInteiro(d.FOperacao))(
        "DEPARTAMENTO", SqlInteiro(d.FDepartamento))("USUARIO", SqlInteiro(d.FUsuario))(
        "DTA_EMISSAO", DataOuNulo(BancoDados, d.FDataEmissao))("DTA_CONTABIL", DataOuNulo(BancoDados, d.FDataContabil))(
        "DTA_VENCIMENTO", DataOuNulo(BancoDados, d.FDataVencimento))("HISTORICO", SqlTexto(d.FHistorico))(
        "BANCO", SqlInteiroOuNulo(d.FBanco))("CAIXA", SqlInteiroOuNulo(d.FCaixa))("PREVISAO", SqlTexto(d.FPrevisao))(
        "ORIGEM", SqlInteiroOuNulo(d.FOrigem))("BASE_PCC", SqlValor(d.FBasePCC))(
        "DTA_ULTIMA_ALTERACAO", DataOuNulo(BancoDados, d.FDataUltimaAtualizacao))("CONDICAO",
                                                                                  SqlInteiroOuNulo(d.FCondicao));
    if (comRefCruzada)
        linha("REFCRUZADA", SqlInteiroOuNulo(d.FRefCruzada))("REVENDA_REFCRUZADA", SqlInteiro(d.FRevendaRefCruzada));
    // Not protected: a refused row ends the writing of the return.
    m.sdsIntegraFinanceiro->Close();
    m.sdsIntegraFinanceiro->SetCommandText(linha.Insercao(QStringLiteral("FIN_TITULO")));
    m.sdsIntegraFinanceiro->ExecSQL(true);

    if (comRefCruzada && !LancaContabilidade(d.FTipo == QLatin1String("AD") ? QStringLiteral("L") : QStringLiteral("A"),
                                             m.sdsIntegraFinanceiro->SQLConnection(), d.FEmpresa, d.FRevenda,
                                             d.FOperacao, d.FOperacao, FAplicacao->Usuario(), cbPfMensagem, SqlNulo(),
                                             rtl::DateTimeToStr(d.FDataContabil), 0, d.FDuplicata, 0, QString()))
        m.Erro = true;
}

// --- the writing of a return, in its order ----------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::ProcessaDevolucao(int, int, int, const QString& BancoDados, QChar,
                                                      TDBXCallback* cbPfMensagem) {
    if (!NotaFiscalDevolucao) return;
    TNotaFiscalDevolucao& d = *NotaFiscalDevolucao;
    auto cada = [](const TListaTitulosOrigem& lista, auto&& passo) {
        for (int i = 0; i < lista.Count(); ++i)
            passo(*lista.GetTituloOrigem(i));
    };
    try {
        // 1. The trade-in advances are settled first: their balance may call for a difference title.
        cada(d.FAdiantamentosTrocoNaTroca, [&](TTituloOrigem& t) {
            if (t.FDevolucaoAutomatica) d.BaixaAdiantamentoTroco(t, BancoDados, cbPfMensagem);
        });
        // 2. The term titles: the part the advance balance pays, then the part returned.
        cada(d.FTitulosFatDupFinanADCR, [&](TTituloOrigem& t) {
            if (!t.FDevolucaoAutomatica) return;
            if (t.FValorPagamento > kTolerancia) d.BaixaTituloPorConta(t, BancoDados, cbPfMensagem);
            if (t.FValorDevolucao > kTolerancia) d.DevolveTitulo(t, BancoDados, cbPfMensagem, false);
        });
        // 3. and 4. The card titles, then the cost-formula titles (always posted to accounting).
        cada(d.FTitulosCartao, [&](TTituloOrigem& t) {
            if (t.FDevolucaoAutomatica && t.FDevolver) d.DevolveTitulo(t, BancoDados, cbPfMensagem, false);
        });
        cada(d.FTitulosFormulaCusteio, [&](TTituloOrigem& t) {
            if (t.FDevolucaoAutomatica && t.FDevolver) d.DevolveTitulo(t, BancoDados, cbPfMensagem, true);
        });
        // 5. The difference titles. Each takes the first installment from its own on that no title of its key
        // has, counting the ones this return wrote before it.
        for (int i = 0; i < d.FTitulosDiferenca.Count(); ++i) {
            TTituloDiferenca& t = *d.FTitulosDiferenca.GetTituloDiferenca(i);
            t.FDuplicata =
                ZerosEsquerda(DuplicataLivre(t.FEmpresa, t.FRevenda, t.FTipo.trimmed(), SqlInteiro(t.FTitulo),
                                             t.FCliente, quint8(t.FDuplicata.toInt())),
                              2);
            d.GravaTituloDiferenca(t, BancoDados, cbPfMensagem);
        }
    } catch (const rtl::EDatabaseError& e) {
        RepassaConflito(e);
        Erro = true;
    } catch (const rtl::EConvertError&) {
        Erro = true;
    }
}
