/*
 * Builds the parts module's work data sets on one connection and runs an invoice's stock movement
 * as a fixed sequence of invoice steps. One of those steps walks each line of the invoice through
 * its own fixed sequence of line steps. MovimentaEstoqueNota gives each attempt a fresh copy of
 * the call's values and runs it either inside the caller's open transaction or inside one of its
 * own wrapped in RetryOnConflict. A refusal returns its own code, and other library errors return
 * 3 and leave a trace file. Helpers build SQL key conditions, format numbers with invariant
 * settings, run statements on shared data sets and copy results into memory, while PecaServer
 * hands out one lazily created instance owned by the application.
 */
#include "data/billing/dm_peca_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "data/general/dm_geral.h"
#include "data/general/numeracao.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "session/dados_gerais_sessao.h"
#include "utilities/zubo_utils.h"

namespace {

// These names pair by position with the field pointers in the constructor; both lists must keep
// the same order and count, ten each.
const char* const kDataSets[] = {"sdsTrNF01",       "sdsTrNF02", "sdsTrNF03", "sdsTrNF04",   "sdsAuxMensagem",
                                 "sdsAux2Mensagem", "sdsBAux",   "sdsAuxB",   "sdsAuxPecas", "sdsFCI"};

} // namespace

TdmPecaServer::TdmPecaServer(QObject* owner, dal::TSQLConnection* conexao)
    : dal::TDataModule(owner, QStringLiteral("dmPecaServer")), conexao_(conexao) {
    dal::TSQLDataSet** campos[] = {&sdsTrNF01,       &sdsTrNF02, &sdsTrNF03, &sdsTrNF04,   &sdsAuxMensagem,
                                   &sdsAux2Mensagem, &sdsBAux,   &sdsAuxB,   &sdsAuxPecas, &sdsFCI};
    for (int i = 0; i < int(std::size(kDataSets)); ++i) {
        // Each data set gets the name it is looked up by and the module's connection.
        auto* sds = Create<dal::TSQLDataSet>(QLatin1String(kDataSets[i]));
        // The texts carry their values written in: no parameters to look for.
        sds->ParamCheck = false;
        sds->SetSQLConnection(conexao);
        *campos[i] = sds;
    }
    // The two in-memory data sets get no connection.
    cdsTrNF02 = Create<dal::TClientDataSet>(QStringLiteral("cdsTrNF02"));
    cdsTrNF03 = Create<dal::TClientDataSet>(QStringLiteral("cdsTrNF03"));
}

// --- the call -----------------------------------------------------------------------------------------------

int TdmPecaServer::MovimentaEstoqueNota(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int PNumeroNota,
                                        const QString& PSerie, const QString& PTipoTransacao, int PContador,
                                        const QString& PBancoDados, const QString& POperacao,
                                        const QString& PDataProcessamento, TDBXCallback* /*cbPfMensagem*/,
                                        const QString& POrigem) {
    // Cleared on every call so the message only ever describes this call.
    sPvMensagemErro.clear();
    TContextoMovimento inicio;
    inicio.Conexao = PConexao;
    inicio.Empresa = PEmpresa;
    inicio.Revenda = PRevenda;
    inicio.NumeroNota = PNumeroNota;
    inicio.Serie = PSerie;
    inicio.TipoTransacao = PTipoTransacao;
    inicio.Contador = PContador;
    inicio.BancoDados = PBancoDados;
    inicio.Operacao = POperacao;
    inicio.Origem = POrigem;
    const QString dataProcessamento = PDataProcessamento;
    // Each attempt starts from the call's values.
    auto tentativa = [&] {
        // Copying the starting values means nothing a failed attempt wrote into the context
        // carries into the next, such as the cached MesBanco.
        TContextoMovimento m = inicio;
        m.MomentoProcessamento = rtl::StrToDateTime(dataProcessamento);
        Movimenta(m);
    };
    try {
        // A missing connection is reported like any other error: code 3 and a trace.
        if (!PConexao) throw rtl::Exception(QStringLiteral("Conexão não informada para a movimentação de estoque."));
        // With a transaction already open, the movement runs inside it under the given name.
        // Otherwise it opens its own transaction.
        if (PConexao->InTransaction())
            dal::RunAllOrNothing(PConexao, QStringLiteral("MOVIMENTA_ESTOQUE_NOTA"), tentativa);
        else
            dal::RetryOnConflict([&] { dal::RunInTransaction(PConexao, tentativa); });
        return 0;
    } catch (const ERecusaMovimento& e) {
        sPvMensagemErro = e.Message;
        sdsTrNF01->Close();
        sdsTrNF02->Close();
        cdsTrNF02->Close();
        return e.Codigo;
    } catch (const rtl::Exception& e) {
        sPvMensagemErro = e.Message;
        // The trace records the last statement text of the three work data sets, to show where the
        // movement stopped.
        GravaIntegraPecas(QStringLiteral("cdsTrNF01: ") + sdsTrNF01->CommandText() + QStringLiteral("\r\n") +
                          QStringLiteral("sdsTrNF02: ") + sdsTrNF02->CommandText() + QStringLiteral("\r\n") +
                          QStringLiteral("sdsTrNF03: ") + sdsTrNF03->CommandText());
        return 3;
    }
}

// Writes to integrapecas.txt in the process's current directory, as UTF-8 ending in a CRLF.
void TdmPecaServer::GravaIntegraPecas(const QString& texto) {
    try {
        os::WriteWholeFile(QDir::current().filePath(QStringLiteral("integrapecas.txt")),
                           (texto + QStringLiteral("\r\n")).toUtf8());
    } catch (const rtl::Exception&) {
        // A trace only: the failure it describes is reported on its own.
    }
}

// True when any quantity column of the item's resale row is below zero; no row gives false. The
// coalesced columns read a null as 0.
bool TdmPecaServer::ItemComQuantidadeNegativa(int PEmpresa, int PRevenda, int PItem) {
    Abre(sdsTrNF03, QStringLiteral("select QTD_NEGOCIACAO, QTD_ALOCADA, QTD_ORCADA, QTD_LITIGIO, QTD_TRANSITO, "
                                   "QTD_TERCEIROS, coalesce(QTD_PERTENCE_TERCEIROS, 0) QTD_PERTENCE_TERCEIROS, "
                                   "coalesce(QTD_ENTREGA_FUTURA, 0) QTD_ENTREGA_FUTURA, "
                                   "coalesce(QTD_VENDA_FUTURA, 0) QTD_VENDA_FUTURA, coalesce(QTD_ORDEM, 0) QTD_ORDEM, "
                                   "QTD_BOUTIQUE, QTD_NEGOCIACAO_BOUTIQUE, QTD_CONFERENCIA, QTD_COMPROMETIDA "
                                   "from PEC_ITEM_REVENDA where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3")
                        .arg(PEmpresa)
                        .arg(PRevenda)
                        .arg(PItem));
    bool negativa = false;
    if (!sdsTrNF03->IsEmpty())
        for (int i = 0; i < sdsTrNF03->FieldCount(); ++i)
            negativa = negativa || sdsTrNF03->Fields()[i]->AsFloat() < 0;
    sdsTrNF03->Close();
    return negativa;
}

// --- the attempt ------------------------------------------------------------------------------------------

void TdmPecaServer::Movimenta(TContextoMovimento& m) {
    // The steps share one context and run in this order; a throw from any step ends the attempt.
    static const TEtapaNota etapas[] = {
        &TdmPecaServer::Preparacao,
        &TdmPecaServer::Indicadores,
        &TdmPecaServer::Capa,
        &TdmPecaServer::Sinais,
        &TdmPecaServer::TransacaoOrigem,
        &TdmPecaServer::Contato,
        &TdmPecaServer::VendedoresDevolucao,
        &TdmPecaServer::LeLinhas,
        &TdmPecaServer::CapaBoutique,
        &TdmPecaServer::PercorreLinhas,
        &TdmPecaServer::Encerramento,
    };
    for (TEtapaNota etapa : etapas)
        (this->*etapa)(m);
}

// Each line of cdsTrNF02 starts with fresh line values and goes through the line steps in order.
void TdmPecaServer::PercorreLinhas(TContextoMovimento& m) {
    static const TEtapaLinha etapas[] = {
        &TdmPecaServer::IniciaLinha,
        &TdmPecaServer::ZeraDemandaMensal,
        &TdmPecaServer::BuscaSolicitacaoGarantia,
        &TdmPecaServer::CodigoPublico,
        &TdmPecaServer::CustoSaidaTotal,
        &TdmPecaServer::ValoresLinha,
        &TdmPecaServer::LotesFCI,
        &TdmPecaServer::LinhaBoutique,
        &TdmPecaServer::ConferenciaPendente,
        &TdmPecaServer::Custos,
        &TdmPecaServer::EncomendasOrdens,
        &TdmPecaServer::BlocoSubtipo,
        &TdmPecaServer::QuantidadesSubtipo,
        &TdmPecaServer::DatasDemanda,
        &TdmPecaServer::EntradaPedidos,
        &TdmPecaServer::PisoValorEstoque,
    };
    for (cdsTrNF02->First(); !cdsTrNF02->Eof(); cdsTrNF02->Next()) {
        TValoresLinha linha;
        for (TEtapaLinha etapa : etapas)
            (this->*etapa)(m, linha);
        // Set after the steps, so each line's steps see the previous line's order on an entry
        // invoice and an empty one otherwise.
        m.PedidoNota = m.Entrada() ? linha.Pedido : QString();
    }
}

// --- SQL text pieces ----------------------------------------------------------------------------------------

double TdmPecaServer::Centesimos(double valor) {
    // Rounds to two decimals by formatting and parsing back with the same settings; 3.14159 gives
    // 3.14.
    const rtl::TFormatSettings& pt = rtl::InvariantFormatSettings();
    return rtl::StrToFloat(rtl::FormatFloat(QStringLiteral("0.00"), valor, pt), pt);
}

QString TdmPecaServer::Num(double valor) {
    // The invariant settings fix the decimal separator, whatever the workstation's locale.
    return rtl::FloatToStr(valor, rtl::InvariantFormatSettings());
}

QString TdmPecaServer::Txt(const QString& texto) {
    return rtl::QuotedStr(texto);
}

// The alias is put before every column, for example "C." gives "C.EMPRESA". An empty alias leaves
// the columns bare. The first arg fills all six %1 at once, and the series and transaction type go
// in quoted.
QString TdmPecaServer::ChavesNota(const TContextoMovimento& m, const QString& alias) {
    return QStringLiteral("%1EMPRESA = %2 and %1REVENDA = %3 and %1NUMERO_NOTA_FISCAL = %4 and "
                          "%1SERIE_NOTA_FISCAL = %5 and %1TIPO_TRANSACAO = %6 and %1CONTADOR = %7")
        .arg(alias)
        .arg(m.Empresa)
        .arg(m.Revenda)
        .arg(m.NumeroNota)
        .arg(Txt(m.Serie), Txt(m.TipoTransacao))
        .arg(m.Contador);
}

QString TdmPecaServer::ChavesItem(const TContextoMovimento& m, int item) {
    return QStringLiteral("EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3")
        .arg(m.Empresa)
        .arg(m.Revenda)
        .arg(item);
}

// The same invoice values, matched against the outgoing-invoice columns.
QString TdmPecaServer::ChavesNotaSaida(const TContextoMovimento& m) {
    return QStringLiteral("EMPRESA = %1 and REVENDA = %2 and NUMERO_NOTA_SAIDA = %3 and SERIE_NOTA_SAIDA = %4 and "
                          "TIPO_TRANSACAO_SAIDA = %5 and CONTADOR_SAIDA = %6")
        .arg(m.Empresa)
        .arg(m.Revenda)
        .arg(m.NumeroNota)
        .arg(Txt(m.Serie), Txt(m.TipoTransacao))
        .arg(m.Contador);
}

// Asks the general module for the table's next number with a step of 1 and throws when that module
// does not exist yet.
int TdmPecaServer::ProximoNumeroTran(const TContextoMovimento& m, const QString& tabela, const QString& campo) {
    if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    return NumeroValido(dmGeral->BuscaProximoNumeroTran(m.Conexao, m.Empresa, m.Revenda, tabela, campo, 1), tabela,
                        campo);
}

// The month is cached in the context, where 0 means not read yet; later calls in the same attempt
// reuse it.
int TdmPecaServer::MesBanco(TContextoMovimento& m) {
    // The general module asks the database server; without one the workstation's date stands in.
    if (m.MesBanco == 0) {
        IDadosGeraisSessao* geral = DadosGeraisSessaoDefinidos();
        m.MesBanco = rtl::MonthOf(geral ? geral->DataBD() : rtl::Date());
    }
    return m.MesBanco;
}

QString TdmPecaServer::DataSql(const TContextoMovimento& m, rtl::TDateTime data) const {
    return DataPSql(m.BancoDados, data);
}

void TdmPecaServer::Abre(dal::TSQLDataSet* sds, const QString& sql) {
    sds->Close();
    sds->SetCommandText(sql);
    sds->Open();
}

// Returns whatever ExecSQL gives.
int TdmPecaServer::Executa(dal::TSQLDataSet* sds, const QString& sql) {
    sds->Close();
    sds->SetCommandText(sql);
    return sds->ExecSQL(true);
}

// Reads the current row. An empty data set or a null field gives 0.
double TdmPecaServer::Soma(dal::TSQLDataSet* sds, const QString& campo) {
    if (sds->IsEmpty()) return 0;
    dal::TField* f = sds->FieldByName(campo);
    return f->IsNull() ? 0 : f->AsFloat();
}

// Required is cleared on every field so the memory copy accepts empty values. The source is closed
// once copied, and the copy is left on its first row.
void TdmPecaServer::CopiaParaMemoria(dal::TSQLDataSet* origem, dal::TClientDataSet* copia) {
    dal::TDataPacket pacote;
    pacote.Fields = origem->FieldDefs();
    for (dal::TFieldDef& def : pacote.Fields)
        def.Required = false;
    pacote.Rows = origem->StoredRows();
    copia->Close();
    copia->FieldDefs().clear();
    copia->SetData(pacote);
    copia->First();
    origem->Close();
}

// First adds or subtracts q to the column, optionally raising ORDEM_TRANSACAO. With guarda on a
// subtraction, the row only changes when it holds at least q. Then any value below piso is set to
// 0. From 5, subtracting 7 with piso 0 gives 0 without the guard, and leaves 5 with it.
void TdmPecaServer::MovimentaComPiso(const QString& tabela, const QString& condicoes, const QString& coluna,
                                     bool comNulo, const QString& sinal, const QString& q, const QString& piso,
                                     bool ordemTransacao, bool guarda) {
    const QString atual = comNulo ? QStringLiteral("coalesce(%1, 0)").arg(coluna) : coluna;
    const QString suficiente =
        guarda && sinal == QLatin1String(" - ") ? QStringLiteral(" and %1 >= %2").arg(atual, q) : QString();
    Executa(sdsTrNF03, QStringLiteral("update %1 set %2 = %3%4%5%6 where %7%8")
                           .arg(tabela, coluna, atual, sinal, q,
                                ordemTransacao ? QStringLiteral(", ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1") : QString(),
                                condicoes, suficiente));
    Executa(sdsTrNF03,
            QStringLiteral("update %1 set %2 = 0 where %3 and %4 < %5").arg(tabela, coluna, condicoes, atual, piso));
}

// --- the program's instance ---------------------------------------------------------------------------------

TdmPecaServer* PecaServer() {
    // QPointer becomes null if the instance is deleted, so the next call builds a new one on the
    // general module's connection.
    static QPointer<TdmPecaServer> instancia;
    if (!instancia) {
        if (!dmGeral || !dmGeral->Conexao())
            throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
        instancia = new TdmPecaServer(QCoreApplication::instance(), dmGeral->Conexao()->SQLConnection);
    }
    return instancia;
}
