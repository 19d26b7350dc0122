// The re-installment of a vehicle's purchase payable by the commercialization policy, in the financial-integration
// module: the condition the policy gives for the days in stock, the old title copied into FIN_TITULO_ORIGEM and
// replaced by the condition's installments, and the internal messages about titles that are no longer open. No
// statement here catches its error: the call's transaction keeps the deletes and the inserts together.
#include <QList>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/general/mensagem_interna.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/sql_builders.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

// The users of this function are told about a purchase payable that can no longer be re-installed.
constexpr int kFuncaoAvisoTitulo = 286;
// Messages to the users of a function are sent this far apart.
constexpr int kPausaMensagemMs = 1000;
// FIN_TITULO_ORIGEM keeps this much of the history.
constexpr int kHistoricoOrigem = 200;

// How a column of the copy in FIN_TITULO_ORIGEM is written: its kind for FormataValorSQL, or an amount.
enum class TValorCopia { Numero, Texto, Data, Valor };
struct TColunaCopia {
    const char* Coluna;
    TValorCopia Valor;
};

// The copy's columns in their order. RENAVAM, CODIGO_MUNICIPIO and MES_ANO_COMPETENCIA are text columns and go
// quoted, so their leading zeros and separators are kept.
const TColunaCopia kColunasCopia[] = {
    {"EMPRESA", TValorCopia::Numero},
    {"REVENDA", TValorCopia::Numero},
    {"TITULO", TValorCopia::Numero},
    {"DUPLICATA", TValorCopia::Texto},
    {"CLIENTE", TValorCopia::Numero},
    {"TIPO", TValorCopia::Texto},
    {"TIPO_COBRANCA", TValorCopia::Texto},
    {"DEPARTAMENTO", TValorCopia::Numero},
    {"BANCO", TValorCopia::Numero},
    {"USUARIO", TValorCopia::Numero},
    {"OPERACAO", TValorCopia::Numero},
    {"ORIGEM", TValorCopia::Numero},
    {"DTA_EMISSAO", TValorCopia::Data},
    {"DTA_VENCIMENTO", TValorCopia::Data},
    {"DTA_CONTABIL", TValorCopia::Data},
    {"VAL_TITULO", TValorCopia::Valor},
    {"PAGAR_RECEBER", TValorCopia::Texto},
    {"AUTORIZACAO", TValorCopia::Texto},
    {"HISTORICO", TValorCopia::Texto},
    {"STATUS", TValorCopia::Texto},
    {"FATOPERACAO", TValorCopia::Numero},
    {"USUARIO_PREVISAO", TValorCopia::Numero},
    {"DIG_AGENCIA_FAVORECIDO", TValorCopia::Texto},
    {"CODIGO_RECEITA_TRIBUTO", TValorCopia::Texto},
    {"MES_ANO_COMPETENCIA", TValorCopia::Texto},
    {"VAL_PREVISTO_PAGTO_INSS", TValorCopia::Valor},
    {"VAL_OUTRAS_ENTIDADES", TValorCopia::Valor},
    {"ATUALIZACAO_MONETARIA", TValorCopia::Valor},
    {"PERIODO_APURACAO", TValorCopia::Data},
    {"NUMERO_REFERENCIA", TValorCopia::Texto},
    {"VAL_RECEITA_BRUTA_ACUM", TValorCopia::Valor},
    {"PERC_RECEITA_BRUTA_ACUM", TValorCopia::Valor},
    {"ANO_BASE", TValorCopia::Numero},
    {"RENAVAM", TValorCopia::Texto},
    {"UF_PLACA", TValorCopia::Texto},
    {"CODIGO_MUNICIPIO", TValorCopia::Texto},
    {"PLACA_VEICULO", TValorCopia::Texto},
    {"OPCAO_PAGAMENTO", TValorCopia::Texto},
    {"OPCAO_RETIRADA_CRVL", TValorCopia::Texto},
};

// The one value-list item of a column: its kind's literal followed by ",".
QString ItemCopia(const TColunaCopia& c, const QVariant& valor, const QString& bancoDados) {
    switch (c.Valor) {
    case TValorCopia::Numero:
        return FormataValorSQL(valor, QStringLiteral("N"), bancoDados);
    case TValorCopia::Texto:
        return FormataValorSQL(valor, QStringLiteral("A"), bancoDados);
    case TValorCopia::Data:
        return FormataValorSQL(valor, QStringLiteral("D"), bancoDados);
    case TValorCopia::Valor:
        // Formatted here: the utilities' number kind would read "." as a thousands separator.
        return FormataValorSQL(IsNullValue(valor) ? QVariant() : QVariant(SqlValor(ValueToFloat(valor))),
                               QStringLiteral("N"), bancoDados);
    }
    return {};
}

// The six key columns of a title as a condition.
QString CondicaoChave(TDataSet* ds) {
    return TChaveTitulo::De(ds, QString()).CondicaoComTipo();
}

} // namespace

bool TdmIntegracaoFinanceiraServer::BuscaCondicaoPolitica(int Empresa, int Revenda, int Politica, int Dias) {
    const QVariant condicao = BuscaValor(
        QStringLiteral("select CONDICAO_PAGAMENTO from FIN_POLITICA_DIAS where EMPRESA = ") + SqlInteiro(Empresa) +
        QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and POLITICA_COMERCIALIZACAO = ") +
        SqlInteiro(Politica) + QStringLiteral(" and DIAS_INICIO <= ") + SqlInteiro(Dias) +
        QStringLiteral(" and DIAS_FIM >= ") + SqlInteiro(Dias) + QStringLiteral(" order by DIAS_INICIO"));
    if (IsNullValue(condicao)) return false;
    iPvCondicaoPolitica = int(ValueToInt64(condicao));
    return true;
}

void TdmIntegracaoFinanceiraServer::CarregaCondicaoDiasPolitica(int Empresa) {
    AbreCopia(sdsCondicaoDiasPolitica, cdsCondicaoDiasPolitica,
              QStringLiteral("select QUANTIDADE_DIAS, PERAMORTIZA from FAT_CONDICAO_DIAS where EMPRESA = ") +
                  SqlInteiro(Empresa) + QStringLiteral(" and CONDICAO = ") + SqlInteiro(iPvCondicaoPolitica) +
                  QStringLiteral(" order by QUANTIDADE_DIAS"));
    cdsCondicaoDiasPolitica->First();
}

void TdmIntegracaoFinanceiraServer::ReparcelaTituloPolitica(int Empresa, int Revenda, int Operacao, int Politica) {
    // 1.
    const QString bancoDados = Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
    quint8 contador = 0;
    const QString chave = QStringLiteral(" EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") +
                          SqlInteiro(Revenda) + QStringLiteral(" and OPERACAO = ") + SqlInteiro(Operacao) +
                          QStringLiteral(" and TIPO = 'CP'");

    // 2. The purchase's payables: those no longer open are told; the duplicates go on after the last numeric one.
    struct TTituloCompra {
        QString Duplicata, Titulo, Cliente, Status;
    };
    QList<TTituloCompra> titulos;
    AbreConsulta(sdsAuxiliarA, QStringLiteral("select DUPLICATA, TITULO, CLIENTE, STATUS from FIN_TITULO where") +
                                   chave + QStringLiteral(" order by DUPLICATA"));
    for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next())
        titulos.append({sdsAuxiliarA->Fields()[0]->AsString(), sdsAuxiliarA->Fields()[1]->AsString(),
                        rtl::FormatFloat(QStringLiteral("0"), sdsAuxiliarA->Fields()[2]->AsFloat()),
                        sdsAuxiliarA->Fields()[3]->AsString()});
    sdsAuxiliarA->Close();
    for (const TTituloCompra& t : titulos) {
        if (t.Status != QLatin1String("EM"))
            EnviaMensagemFuncao(kFuncaoAvisoTitulo, QStringLiteral("AVISO DE TRANSF. TÍTULO A PAGAR"),
                                QStringLiteral("O título a pagar: <") + t.Titulo + QLatin1Char('-') + t.Duplicata +
                                    QStringLiteral("> do fornecedor: <") + t.Cliente +
                                    QStringLiteral("> não pode ser alterado a data de emissão e data contábil, por "
                                                   "estar") +
                                    QStringLiteral(" com a situação diferente de EM-Emitida."),
                                bancoDados);
        int numero = 0;
        if (rtl::TryStrToInt(t.Duplicata.trimmed(), numero)) contador = quint8(numero);
    }

    // 3. Exactly one open title under the policy's origins, or nothing is replaced.
    const bool um = AbreCopia(sdsAuxiliarB, cdsTitulosPolitica,
                              QStringLiteral("select FT.* from FIN_TITULO FT, FIN_POLITICA_ORIGEM PO"
                                             " where PO.EMPRESA = FT.EMPRESA and PO.REVENDA = FT.REVENDA"
                                             " and PO.ORIGEM = FT.ORIGEM and FT.STATUS = 'EM'"
                                             " and PO.POLITICA_COMERCIALIZACAO = ") +
                                  SqlInteiro(Politica) + QStringLiteral(" and FT.EMPRESA = ") + SqlInteiro(Empresa) +
                                  QStringLiteral(" and FT.REVENDA = ") + SqlInteiro(Revenda) +
                                  QStringLiteral(" and FT.OPERACAO = ") + SqlInteiro(Operacao) +
                                  QStringLiteral(" and FT.TIPO = 'CP'")) &&
                    cdsTitulosPolitica->RecordCount() == 1;
    if (!um) return;
    // The new installments are read before anything is deleted: a condition without them leaves the title.
    CarregaCondicaoDiasPolitica(Empresa);
    if (cdsCondicaoDiasPolitica->IsEmpty()) return;

    // 4. The old title: its copy kept, then the title, its devolutions and its export row deleted.
    auto velho = [this](const char* nome) { return cdsTitulosPolitica->FieldByName(QLatin1String(nome)); };
    cdsTitulosPolitica->First();
    const rtl::TDateTime emissao = velho("DTA_EMISSAO")->AsDateTime();
    const rtl::TDateTime contabil = velho("DTA_CONTABIL")->AsDateTime();
    const double total = velho("VAL_TITULO")->AsFloat();
    const QString condicao = CondicaoChave(cdsTitulosPolitica);
    ExecutaComando(QStringLiteral("delete from FIN_TITULO_ORIGEM") + condicao);
    QStringList colunas;
    QString valores;
    for (const TColunaCopia& c : kColunasCopia) {
        const QString coluna = QLatin1String(c.Coluna);
        QVariant valor;
        if (coluna == QLatin1String("EMPRESA"))
            valor = Empresa;
        else if (coluna == QLatin1String("REVENDA"))
            valor = Revenda;
        else if (coluna == QLatin1String("TIPO"))
            valor = QStringLiteral("CP");
        else if (coluna == QLatin1String("PAGAR_RECEBER"))
            valor = QStringLiteral("P");
        else if (coluna == QLatin1String("AUTORIZACAO"))
            valor = QStringLiteral("N");
        else if (coluna == QLatin1String("STATUS"))
            valor = QStringLiteral("EM");
        else if (coluna == QLatin1String("USUARIO_PREVISAO"))
            valor = velho("USUARIO")->Value();
        else if (coluna == QLatin1String("HISTORICO"))
            valor = velho("HISTORICO")->IsNull() ? QVariant()
                                                 : QVariant(velho("HISTORICO")->AsString().left(kHistoricoOrigem));
        else
            valor = velho(c.Coluna)->Value();
        colunas << coluna;
        valores += ItemCopia(c, valor, bancoDados);
    }
    ExecutaComando(QStringLiteral("insert into FIN_TITULO_ORIGEM (") + colunas.join(QStringLiteral(", ")) +
                   QStringLiteral(") values (") + RemoveVirgulasExtremas(valores) + QStringLiteral(")"));
    for (const char* tabela : {"FIN_DEVOLUCAO", "VWB_NOTAS_FA3", "FIN_TITULO"})
        ExecutaComando(QStringLiteral("delete from ") + QLatin1String(tabela) + condicao);

    // 5. and 6. The condition's installments: the last one takes the rest.
    const int parcelas = cdsCondicaoDiasPolitica->RecordCount();
    int numero = 0;
    double acumulado = 0;
    QString historico = velho("HISTORICO")->AsString();
    historico.remove(QLatin1Char('\''));
    for (cdsCondicaoDiasPolitica->First(); !cdsCondicaoDiasPolitica->Eof(); cdsCondicaoDiasPolitica->Next()) {
        ++contador;
        ++numero;
        const double valor =
            numero == parcelas
                ? ArredondaCentavos(total - acumulado)
                : ArredondaCentavos(cdsCondicaoDiasPolitica->FieldByName(QStringLiteral("PERAMORTIZA"))->AsFloat() *
                                    total / 100);
        acumulado += valor;
        const rtl::TDateTime vencimento =
            rtl::Int(DataAtual) + cdsCondicaoDiasPolitica->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
        TLinha linha;
        linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))(
            "FATOPERACAO", SqlInteiroOuNulo(velho("FATOPERACAO")->Value()))("TIPO", SqlTexto(QStringLiteral("CP")))(
            "TIPO_COBRANCA", SqlTexto(QStringLiteral("S")))("AUTORIZACAO", SqlTexto(QStringLiteral("S")))(
            "STATUS", SqlTexto(QStringLiteral("EM")))("TITULO", SqlInteiroOuNulo(velho("TITULO")->Value()))(
            "DUPLICATA", SqlTexto(ZerosEsquerda(contador, 2)))("CLIENTE", SqlInteiroOuNulo(velho("CLIENTE")->Value()))(
            "OPERACAO", SqlInteiroOuNulo(velho("OPERACAO")->Value()))("DEPARTAMENTO",
                                                                      SqlInteiroOuNulo(velho("DEPARTAMENTO")->Value()))(
            "USUARIO", SqlInteiroOuNulo(velho("USUARIO")->Value()))("DTA_EMISSAO", SqlData(bancoDados, emissao))(
            "DTA_CONTABIL", SqlData(bancoDados, contabil))("DTA_VENCIMENTO", SqlData(bancoDados, vencimento))(
            "PAGAR_RECEBER", SqlTexto(QStringLiteral("P")))("HISTORICO", SqlTexto(historico))(
            "VAL_TITULO", SqlValor(valor))("BANCO", SqlInteiroOuNulo(velho("BANCO")->Value()))(
            "PREVISAO", SqlTexto(QStringLiteral("N")))("ORIGEM", SqlInteiroOuNulo(velho("ORIGEM")->Value()))(
            "BASE_PCC", SqlValor(velho("BASE_PCC")->AsFloat()))("DTA_ULTIMA_ALTERACAO", SqlData(bancoDados, DataAtual));
        ExecutaComando(linha.Insercao(QStringLiteral("FIN_TITULO")));
    }
}

void TdmIntegracaoFinanceiraServer::EnviaMensagemFuncao(int Funcao, const QString& Assunto, const QString& Mensagem,
                                                        const QString& BancoDados) {
    QList<int> usuarios;
    AbreConsulta(sdsAuxA, QStringLiteral("select USUARIO from GER_FUNCAO_USUARIO where FUNCAO = ") +
                              SqlInteiro(Funcao) + QStringLiteral(" order by USUARIO"));
    for (; !sdsAuxA->Eof(); sdsAuxA->Next())
        usuarios << sdsAuxA->Fields()[0]->AsInteger();
    sdsAuxA->Close();
    for (int i = 0; i < usuarios.size(); ++i) {
        // The pause keeps each message's time apart from the one before; none follows the last.
        if (i > 0) os::Sleep(kPausaMensagemMs);
        GravaMensagem(usuarios.at(i), Assunto, Mensagem, BancoDados);
    }
}

void TdmIntegracaoFinanceiraServer::GravaMensagem(int Usuario, const QString& Assunto, const QString& Mensagem,
                                                  const QString& /*BancoDados*/) {
    const rtl::TDateTime quando = rtl::Int(DataAtual) + rtl::TimeOf(rtl::Now());
    GravaMensagemInterna(sdsIntegraFinanceiro->CheckConnection(), {.Momento = rtl::ToQDateTime(quando),
                                                                   .Origem = 0,
                                                                   .Destino = Usuario,
                                                                   .Assunto = Assunto,
                                                                   .Mensagem = Mensagem});
}
