// The vehicle cost-formula titles of the financial-integration module: the payables and receivables a cost-sheet
// line asks for when its vehicle is sold, on a new invoice (GeraTitulosFormulaCusteio) or on a direct sale by the
// factory (PegaInformacaoFormulaVD, under a new financial operation); bonus lines grouped by bonus group from the
// shared-vehicle library's records.
#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

// What both roads read of the vehicle, its tracking card, the formula line and the cost-sheet line.
const char* const kColunasFormula =
    "VI.VEICULO, VI.CHASSI, VI.EMPRESA, VI.DTA_FAT_FABRICA, VI.DTA_VENDA, FS.MODELO, FS.EDICAO, FS.PACOTE,"
    " FS.ANO_FABRICACAO, FS.ANO_MODELO, FS.PORTAS, FL.GRUPO_BONUS, FL.GERAR_TITULO, FL.PREVISAO, FL.TIPO_VECTO,"
    " FL.DIAS_VECTO, FL.CLIENTE, FL.ORIGEM, FL.TIPO_VALOR, FL.INCIDENCIA, FL.TITULO_INDIVIDUAL_BONUS,"
    " FL.EXCLUI_TITULO_NA_DEVOLUCAO, FL.FORMULA, FL.LINHA_FORMULA, FL.REFERENCIA, FL.GERAR_TITULO_VALOR_NEGATIVO,"
    " VC.CLIENTE_FI, VC.VAL_HISTORICO, VC.VAL_PRESENTE, ";
// The joins of the cost-sheet line, its formula line and its vehicle's tracking card.
const char* const kJuncaoFormula =
    " and FL.EMPRESA = VC.EMPRESA and FL.FORMULA = VC.FORMULA and FL.LINHA_FORMULA = VC.LINHA_FORMULA"
    " and FS.CHASSI = VI.CHASSI and FL.GERAR_TITULO in ('P', 'R')";
// A line whose chosen value (historical or present) is positive.
const char* const kValorPositivo =
    "(FL.TIPO_VALOR = 'H' and VC.VAL_HISTORICO > 0) or (FL.TIPO_VALOR = 'P' and VC.VAL_PRESENTE > 0)";

// The name and tax numbers of the customer of that column.
QString ColunasCliente(const QString& cliente) {
    // Puts the given column expression into all three subselects. Each one yields null when that
    // customer has no row in its table, so a customer with only a CNPJ row returns a null CPF and
    // a filled CGC, which the history's document choice relies on.
    return QStringLiteral(", (select NOME from FAT_CLIENTE C where C.CLIENTE = %1) NOME,"
                          " (select CPF from FAT_PESSOA_FISICA PF where PF.CLIENTE = %1) CPF,"
                          " (select CGC from FAT_PESSOA_JURIDICA PJ where PJ.CLIENTE = %1) CGC")
        .arg(cliente);
}

// The columns of each title kind in their order.
const char* const kColunasPagar =
    "EMPRESA, REVENDA, TIPO, TIPO_COBRANCA, AUTORIZACAO, STATUS, FATOPERACAO, TITULO, DUPLICATA, CLIENTE, DEPARTAMENTO,"
    " USUARIO, DTA_EMISSAO, DTA_CONTABIL, DTA_VENCIMENTO, OPERACAO, PAGAR_RECEBER, HISTORICO, VAL_TITULO, BANCO,"
    " PREVISAO, ORIGEM, REVENDA_REFCRUZADA, REFCRUZADA, EXCLUI_TITULO_NA_DEVOLUCAO, ORIGEM_FORMULA_CUSTEIO,"
    " DTA_ULTIMA_ALTERACAO";
// Both lists are split on exactly ", ", so every name must stay separated that way across the
// joined literals. Receivables have IMPRESSAO and no PREVISAO; payables have PREVISAO and no
// IMPRESSAO. Only the names listed here reach the table.
const char* const kColunasReceber =
    "EMPRESA, REVENDA, TIPO, TIPO_COBRANCA, AUTORIZACAO, STATUS, FATOPERACAO, TITULO, DUPLICATA, CLIENTE, OPERACAO,"
    " IMPRESSAO, DEPARTAMENTO, USUARIO, DTA_EMISSAO, DTA_CONTABIL, DTA_VENCIMENTO, PAGAR_RECEBER, HISTORICO, "
    "VAL_TITULO,"
    " BANCO, DTA_ULTIMA_ALTERACAO, REVENDA_REFCRUZADA, REFCRUZADA, EXCLUI_TITULO_NA_DEVOLUCAO, ORIGEM_FORMULA_CUSTEIO,"
    " ORIGEM";

// The bonus records: "§" between records, ";" between fields.
const QChar kSeparadorRegistro(0x00A7);

} // namespace

// --- the two roads --------------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GeraTitulosFormulaCusteio(int Empresa, int Revenda, TDBXCallback* cbPfMensagem,
                                                              TSQLConnection* Conexao, const QString& BancoDados,
                                                              int FatOperacao) {
    Q_UNUSED(Conexao);
    // The invoice road takes lines whose transaction type matches the header's and whose subtype
    // is 'N'. It keeps positive values, plus negative ones whose line allows negative titles. The
    // order by invoice, item order, formula and line is the order in which duplicates are
    // numbered.
    AbreCopia(
        sdsInformacaoFormula, cdsInformacaoFormula,
        QStringLiteral("select ") + QLatin1String(kColunasFormula) +
            QStringLiteral("MC.OPERACAO, MC.DEPARTAMENTO, MC.USUARIO, MC.NUMERO_NOTA_FISCAL, MC.CONTATO,"
                           " MC.DTA_ENTRADA_SAIDA") +
            ColunasCliente(QStringLiteral("MC.CLIENTE")) +
            QStringLiteral(" from FAT_MOVIMENTO_CAPA MC, FAT_MOVIMENTO_VEICULO MV, FAT_TIPO_TRANSACAO TT,"
                           " VEI_VEICULO_CUSTEIO VC, VEI_FORMULA_LINHA FL, VEI_VEICULO VI, OFI_FICHA_SEGUIMENTO FS"
                           " where MV.EMPRESA = MC.EMPRESA and MV.REVENDA = MC.REVENDA"
                           " and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                           " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                           " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MV.CONTADOR = MC.CONTADOR"
                           " and TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
                           " and VC.EMPRESA = MV.EMPRESA and VC.VEICULO = MV.VEICULO"
                           " and VI.EMPRESA = MV.EMPRESA and VI.VEICULO = MV.VEICULO") +
            QLatin1String(kJuncaoFormula) +
            QStringLiteral(" and TT.TIPO = FL.TIPO_TRANSACAO and TT.SUBTIPO_TRANSACAO = 'N' and (") +
            QLatin1String(kValorPositivo) +
            QStringLiteral(" or (FL.GERAR_TITULO_VALOR_NEGATIVO = 'S' and ((FL.TIPO_VALOR = 'H'"
                           " and VC.VAL_HISTORICO < 0) or (FL.TIPO_VALOR = 'P' and VC.VAL_PRESENTE < 0))))"
                           " and MC.EMPRESA = ") +
            SqlInteiro(Empresa) + QStringLiteral(" and MC.REVENDA = ") + SqlInteiro(Revenda) +
            QStringLiteral(" and MC.FATOPERACAO = ") + SqlInteiro(FatOperacao) +
            QStringLiteral(" order by MC.NUMERO_NOTA_FISCAL, MV.ORDEM, FL.FORMULA, FL.LINHA_FORMULA"));
    // The invoice road uses origin "N" and the invoice's FATOPERACAO as its operation, and turns
    // allowed negative values positive.
    return GravaTitulosFormula(Empresa, Revenda, QStringLiteral("N"), cbPfMensagem, BancoDados, FatOperacao, true);
}

// Titles for a factory direct sale: reads the proposal's cost-sheet lines and opens a new
// financial operation only when there are lines. It writes the titles inside one transaction and
// answers true unless some step set Erro.
bool TdmIntegracaoFinanceiraServer::PegaInformacaoFormulaVD(int Empresa, int Revenda, int Proposta, int Usuario,
                                                            const QString& DataProcessamento, const QString& BancoDados,
                                                            TSQLConnection* Conexao, TDBXCallback* cbPfMensagem) {
    // The answer tells about this call only; the titles are dated by this call's processing date.
    Erro = false;
    // DataAtual dates the new operation, the reference due dates and each title's
    // DTA_ULTIMA_ALTERACAO, so it must be set before the transaction runs.
    DataAtual = rtl::StrToDateTime(DataProcessamento);
    // The datasets and sdsPagamentos are pointed at the caller's connection before the transaction
    // starts on it.
    ConectaDataSets(Conexao);
    sdsPagamentos->SetSQLConnection(Conexao);
    RodaNaTransacao(Conexao, [&] {
        // A run starts afresh (a conflict may have sent the call back here): duplicates count from 01.
        Erro = false;
        ParcelasProcessadas = 0;
        // This road selects only positive values, because its query has no negative-value branch.
        // The operation column is a typed null, so each title's posting falls back to the new
        // operation. The user given by the caller is written as USUARIO.
        const bool linhas = AbreCopia(
            sdsInformacaoFormula, cdsInformacaoFormula,
            QStringLiteral("select ") + QLatin1String(kColunasFormula) +
                QStringLiteral("cast(null as integer) OPERACAO, VI.DEPARTAMENTO, cast(") + SqlInteiro(Usuario) +
                QStringLiteral(" as integer) USUARIO, VI.NUMERO_NOTA_VENDA_DIRETA NUMERO_NOTA_FISCAL, VP.CONTATO,"
                               " VI.DTA_VENDA DTA_ENTRADA_SAIDA") +
                ColunasCliente(QStringLiteral("CC.CLIENTE")) +
                QStringLiteral(" from VEI_PROPOSTA VP, CAC_CONTATO CC, VEI_VEICULO VI, VEI_VEICULO_CUSTEIO VC,"
                               " VEI_FORMULA_LINHA FL, OFI_FICHA_SEGUIMENTO FS"
                               " where CC.EMPRESA = VP.EMPRESA and CC.REVENDA = VP.REVENDA and CC.CONTATO = VP.CONTATO"
                               " and VI.EMPRESA = VP.EMPRESA and VI.VEICULO = VP.VEICULO"
                               " and VC.EMPRESA = VI.EMPRESA and VC.VEICULO = VI.VEICULO") +
                QLatin1String(kJuncaoFormula) + QStringLiteral(" and (") + QLatin1String(kValorPositivo) +
                QStringLiteral(") and VP.EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and VP.REVENDA = ") +
                SqlInteiro(Revenda) + QStringLiteral(" and VP.PROPOSTA = ") + SqlInteiro(Proposta) +
                QStringLiteral(" order by FL.FORMULA, FL.LINHA_FORMULA"));
        // GER_OPERACAO gets a row only when AbreCopia returned true. Otherwise the operation is 0
        // and the write below walks the dataset as it stands.
        const int operacao =
            linhas ? CriaOperacaoFinanceira(Empresa, Revenda, cbPfMensagem, DataAtual, Usuario, BancoDados) : 0;
        // Origin "D" leaves FATOPERACAO null, puts the new operation in OPERACAO, and leaves signs
        // unchanged.
        GravaTitulosFormula(Empresa, Revenda, QStringLiteral("D"), cbPfMensagem, BancoDados, operacao, false);
    });
    // The answer is read after the transaction, so a failure in any title of the last run makes it
    // false.
    return !Erro;
}

// Walks every selected line once and either hands it to the bonus grouping or writes one payable
// or receivable with the line's chosen value.
bool TdmIntegracaoFinanceiraServer::GravaTitulosFormula(int Empresa, int Revenda, const QString& Origem,
                                                        TDBXCallback* cbPfMensagem, const QString& BancoDados,
                                                        int Operacao, bool TrocaSinal) {
    auto f = [this](const char* nome) { return cdsInformacaoFormula->FieldByName(QLatin1String(nome)); };
    bool resultado = true;
    for (cdsInformacaoFormula->First(); !cdsInformacaoFormula->Eof(); cdsInformacaoFormula->Next()) {
        // A line with incidence "U" that asks for an individual bonus title is written per bonus
        // group instead. The line's own value is then not used.
        if (f("INCIDENCIA")->AsString() == QLatin1String("U") &&
            f("TITULO_INDIVIDUAL_BONUS")->AsString() == QLatin1String("S")) {
            resultado = GravaTitulosBonus(Empresa, Revenda, Origem, cbPfMensagem, BancoDados, Operacao);
            continue;
        }
        // TIPO_VALOR "H" picks the historical value; any other code picks the present value.
        double valor =
            f(f("TIPO_VALOR")->AsString() == QLatin1String("H") ? "VAL_HISTORICO" : "VAL_PRESENTE")->AsFloat();
        // Only the invoice road flips the sign. For example, VAL_HISTORICO of -150 on an "H" line
        // that allows negative titles gives a title of 150.
        if (TrocaSinal && f("GERAR_TITULO_VALOR_NEGATIVO")->AsString() == QLatin1String("S") && valor < 0)
            valor = -valor;
        // Lines with a GERAR_TITULO other than "P" or "R" write nothing. Both queries already keep
        // only those two codes.
        const QString gerar = f("GERAR_TITULO")->AsString();
        if (gerar == QLatin1String("P"))
            resultado =
                GravaTituloFormulaPagar(Empresa, Revenda, QString(), Origem, cbPfMensagem, valor, BancoDados, Operacao);
        else if (gerar == QLatin1String("R"))
            resultado = GravaTituloFormulaReceber(Empresa, Revenda, QString(), Origem, cbPfMensagem, valor, BancoDados,
                                                  Operacao);
    }
    return resultado;
}

// --- bonus groups -----------------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GravaTitulosBonus(int Empresa, int Revenda, const QString& Origem,
                                                      TDBXCallback* cbPfMensagem, const QString& BancoDados,
                                                      int Operacao) {
    auto f = [this](const char* nome) { return cdsInformacaoFormula->FieldByName(QLatin1String(nome)); };
    // Reads the current line's vehicle, model and bonus group and asks the library for that
    // vehicle's bonus records, split into one string per record.
    const QStringList registros =
        BuscaDadosBonus(f("VEICULO")->AsString(), f("CHASSI")->AsString(), f("MODELO")->AsString(),
                        f("EDICAO")->AsString(), f("PACOTE")->AsString(), f("DTA_FAT_FABRICA")->AsString(),
                        f("DTA_VENDA")->AsString(), f("EMPRESA")->AsInteger(), f("ANO_FABRICACAO")->AsInteger(),
                        f("ANO_MODELO")->AsInteger(), f("PORTAS")->AsInteger(), f("GRUPO_BONUS")->AsString(), 4)
            .split(kSeparadorRegistro);
    // All groups of one line are of the same kind: payable when the line says "P", receivable
    // otherwise.
    const bool pagar = f("GERAR_TITULO")->AsString() == QLatin1String("P");
    bool resultado = true;
    auto grava = [&](const QString& comunicados, double valor) {
        resultado = pagar ? GravaTituloFormulaPagar(Empresa, Revenda, comunicados, Origem, cbPfMensagem, valor,
                                                    BancoDados, Operacao)
                          : GravaTituloFormulaReceber(Empresa, Revenda, comunicados, Origem, cbPfMensagem, valor,
                                                      BancoDados, Operacao);
    };
    // A record's group; one without a group is a group of its own ("<number>§").
    auto grupoDe = [](const QString& registro, int numero) {
        // A real group never contains the record separator, so "<number>§" can match no real group
        // and no other record's number.
        const QString grupo = ExtraiParte(registro, 2, QLatin1Char(';')).trimmed();
        return grupo.isEmpty() ? QString::number(numero) + kSeparadorRegistro : grupo;
    };
    // An amount that is not a number counts 0.
    auto valorDe = [](const QString& registro) {
        double valor = 0;
        // Part 4 of the record is the amount. Text that does not parse counts as 0 rather than
        // stopping the grouping.
        return rtl::TryStrToFloat(ExtraiParte(registro, 4, QLatin1Char(';')).trimmed(), valor) ? valor : 0.0;
    };

    int numero = 1;
    // value() returns an empty string past the end of the list. An empty text therefore runs no
    // loop and writes nothing.
    QString registro = registros.value(0).trimmed();
    // The first record is number 1, so its group starts as the current one and the first pass
    // accumulates instead of writing.
    QString grupoAtual = grupoDe(registro, 1), comunicados;
    double valor = 0;
    // The text ends at its first empty record.
    while (!registro.isEmpty()) {
        const QString grupo = grupoDe(registro, numero);
        const QString comunicado = ExtraiParte(registro, 3, QLatin1Char(';')).trimmed();
        // Groups are compared only with the one just before. Records of the same group must
        // therefore be adjacent to share one title.
        if (grupo == grupoAtual) {
            valor += valorDe(registro);
            // The notice numbers of a group are joined with ", " and go into the title's history.
            // For example, records in groups G, G and H with amounts 10, 5 and 7 give one G title
            // of 15 with two notices, and then an H title of 7.
            comunicados = comunicados.isEmpty() ? comunicado : comunicados + QStringLiteral(", ") + comunicado;
        } else {
            // A group change writes the group before, whatever its amount.
            grava(comunicados, valor);
            valor = valorDe(registro);
            comunicados = comunicado;
            grupoAtual = grupo;
        }
        // numero is already the index of the next record, and after the increment it is that
        // record's 1-based number used by grupoDe.
        registro = registros.value(numero).trimmed();
        ++numero;
    }
    // The last group is written only when its total is not zero.
    if (valor != 0) grava(comunicados, valor);
    return resultado;
}

// --- the writers ------------------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GravaTituloFormulaPagar(int Empresa, int Revenda, const QString& Comunicados,
                                                            const QString& Origem, TDBXCallback* cbPfMensagem,
                                                            double Valor, const QString& BancoDados, int Operacao) {
    // Returns true whatever happens. A failed write shows only through Erro.
    GravaTituloFormula(QLatin1Char('P'), Empresa, Revenda, Comunicados, Origem, cbPfMensagem, Valor, BancoDados,
                       Operacao);
    return true;
}

bool TdmIntegracaoFinanceiraServer::GravaTituloFormulaReceber(int Empresa, int Revenda, const QString& Comunicados,
                                                              const QString& Origem, TDBXCallback* cbPfMensagem,
                                                              double Valor, const QString& BancoDados, int Operacao) {
    GravaTituloFormula(QLatin1Char('R'), Empresa, Revenda, Comunicados, Origem, cbPfMensagem, Valor, BancoDados,
                       Operacao);
    return true;
}

// Builds and inserts one FIN_TITULO row from the current formula line, then posts it to
// accounting. A missing cross reference sets Erro and writes nothing.
void TdmIntegracaoFinanceiraServer::GravaTituloFormula(QChar PagarReceber, int Empresa, int Revenda,
                                                       const QString& Comunicados, const QString& Origem,
                                                       TDBXCallback* cbPfMensagem, double Valor,
                                                       const QString& BancoDados, int Operacao) {
    auto f = [this](const char* nome) { return cdsInformacaoFormula->FieldByName(QLatin1String(nome)); };
    const bool receber = PagarReceber == QLatin1Char('R');
    // "N" marks the invoice road. It decides FATOPERACAO, OPERACAO and whether receivables get the
    // shared FATURA number.
    const bool daNota = Origem == QLatin1String("N");
    const QString tipo = receber ? QStringLiteral("CR") : QStringLiteral("CP");
    // A null invoice number gives a null literal rather than 0.
    const QString numeroNota = SqlInteiroOuNulo(f("NUMERO_NOTA_FISCAL")->Value());

    // 1. and 2. The customer (the finance company's when the cost-sheet line names one) and the next free duplicate.
    const int cliente = f("CLIENTE_FI")->AsInteger() != 0 ? f("CLIENTE_FI")->AsInteger() : f("CLIENTE")->AsInteger();
    // ParcelasProcessadas carries the last duplicate used, so the search starts one past it. The
    // direct-sale road resets it to 0 for each run; the invoice road keeps what it holds.
    ParcelasProcessadas = DuplicataLivre(Empresa, Revenda, tipo, numeroNota, cliente, quint8(ParcelasProcessadas + 1));
    const QString duplicata = ZerosEsquerda(ParcelasProcessadas, 2);

    // 3. The history.
    QString documento;
    // A CPF wins over a CNPJ. With neither, the history shows just "-" before the name.
    if (!f("CPF")->IsNull())
        documento = FormataCPF(f("CPF")->AsString());
    else if (!f("CGC")->IsNull())
        documento = FormataCNPJ(f("CGC")->AsString());
    QString historico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ") + f("NUMERO_NOTA_FISCAL")->AsString() +
                        QStringLiteral(" OPERACAO: ") + SqlInteiro(Operacao) + QStringLiteral("  CLIENTE: ") +
                        documento + QLatin1Char('-') + f("NOME")->AsString() + QStringLiteral("  VEICULO: ") +
                        f("VEICULO")->AsString() + QStringLiteral("  CHASSI: ") + f("CHASSI")->AsString();
    // Only bonus-group titles carry notice numbers.
    if (!Comunicados.isEmpty()) historico += QStringLiteral(" NR. COMUNICADO(S) DA FÁBRICA: ") + Comunicados;

    // 4. The due date: by the line's rule, or the vehicle's reference date.
    const rtl::TDateTime entrada = f("DTA_ENTRADA_SAIDA")->AsDateTime();
    rtl::TDateTime vencimento = 0;
    // Any due type other than "R" is computed from the entry or sale date. "R" reads the vehicle
    // and takes the formula line's reference date, looked up for DataAtual.
    if (f("TIPO_VECTO")->AsString() != QLatin1String("R")) {
        vencimento = CalculaVencimentoFormula(f("TIPO_VECTO")->AsString(), f("DIAS_VECTO")->AsInteger(), entrada);
    } else {
        LerVeiculo(Empresa, f("VEICULO")->AsString(), false);
        vencimento = BuscaReferencia(f("VEICULO")->AsString(), f("FORMULA")->AsString(), Empresa,
                                     f("LINHA_FORMULA")->AsInteger(), DataAtual);
    }

    // 5. and 6. The origin and the cross reference: without it nothing is written.
    const QString origem = ValidaOrigem(Empresa, Revenda, f("ORIGEM")->AsString());
    int revendaLancamento = Revenda;
    // -1 is the failure answer. revendaLancamento may be changed by the call and is written as
    // REVENDA_REFCRUZADA.
    const int refCruzada =
        BuscaRefCruzadaTitulo(Empresa, Revenda, -1, -1, InteiroOuMenosUm(origem), tipo, QStringLiteral("LC"),
                              QStringLiteral("S"), revendaLancamento, cbPfMensagem, true);
    // ValorTotal takes this title's value even when the cross reference then fails.
    ValorTotal = Valor;
    if (refCruzada == -1) {
        Erro = true;
        return;
    }

    // The receivable's number: the invoice's, or the one "FATURA" number the call's receivables share.
    QString titulo = numeroNota;
    // On the invoice road, when NotaFiscalFatura is not 'S', every receivable takes one FATURA
    // number. It is fetched only while sPvFatura is empty and reused by later receivables.
    if (receber && daNota && NotaFiscalFatura != QLatin1Char('S')) {
        if (sPvFatura.isEmpty())
            sPvFatura = SqlInteiro(BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                                          QStringLiteral("FIN_TITULO"), QStringLiteral("FATURA"), 1));
        titulo = sPvFatura;
    }
    // On the invoice road this is the header's OPERACAO. On the direct-sale road it is the typed
    // null column.
    const QVariant operacaoLinha = f("OPERACAO")->Value();
    const QString emissao = SqlData(BancoDados, entrada);
    const QString previsao = f("PREVISAO")->AsString();
    // Values are keyed by column name. The kind's column list below picks which ones are written
    // and in what order.
    const QHash<QString, QString> valores{
        {"EMPRESA", SqlInteiro(Empresa)},
        {"REVENDA", SqlInteiro(Revenda)},
        {"TIPO", SqlTexto(tipo)},
        {"TIPO_COBRANCA", SqlTexto(QStringLiteral("S"))},
        {"AUTORIZACAO", SqlTexto(QStringLiteral("S"))},
        {"STATUS", SqlTexto(QStringLiteral("EM"))},
        {"FATOPERACAO", daNota ? SqlInteiro(Operacao) : SqlNulo()},
        {"TITULO", titulo},
        {"DUPLICATA", SqlTexto(duplicata)},
        {"CLIENTE", SqlInteiro(cliente)},
        {"OPERACAO", daNota ? SqlInteiroOuNulo(operacaoLinha) : SqlInteiro(Operacao)},
        {"IMPRESSAO", SqlTexto(QStringLiteral("N"))},
        {"DEPARTAMENTO", SqlInteiroOuNulo(f("DEPARTAMENTO")->Value())},
        {"USUARIO", SqlInteiroOuNulo(f("USUARIO")->Value())},
        {"DTA_EMISSAO", emissao},
        {"DTA_CONTABIL", emissao},
        {"DTA_VENCIMENTO", SqlData(BancoDados, vencimento)},
        {"PAGAR_RECEBER", SqlTexto(QString(PagarReceber))},
        {"HISTORICO", SqlTexto(historico)},
        {"VAL_TITULO", SqlValor(Valor)},
        {"BANCO", SqlNulo()},
        {"PREVISAO", SqlTexto(previsao.isEmpty() ? QStringLiteral("N") : previsao.left(1))},
        {"ORIGEM", origem},
        {"REVENDA_REFCRUZADA", SqlInteiro(revendaLancamento)},
        {"REFCRUZADA", SqlInteiro(refCruzada)},
        {"EXCLUI_TITULO_NA_DEVOLUCAO", SqlTexto(f("EXCLUI_TITULO_NA_DEVOLUCAO")->AsString())},
        {"ORIGEM_FORMULA_CUSTEIO", SqlTexto(f("INCIDENCIA")->AsString())},
        {"DTA_ULTIMA_ALTERACAO", SqlData(BancoDados, DataAtual)},
    };
    // A name missing from the hash would get an empty QString as its value, so each listed column
    // needs an entry here.
    TLinha linha;
    for (const QString& coluna :
         QString::fromLatin1(receber ? kColunasReceber : kColunasPagar).split(QStringLiteral(", ")))
        linha(coluna.toLatin1().constData(), valores.value(coluna));
    // When GravaLinha returns false, the title gets no accounting posting.
    if (!GravaLinha(QStringLiteral("FIN_TITULO"), linha, false, {}, Empresa, Revenda, cbPfMensagem)) return;

    // 7. The title's accounting posting; a refusal or an error fails the call.
    const int operacao = IsNullValue(operacaoLinha) ? Operacao : int(ValueToInt64(operacaoLinha));
    try {
        // The posting uses the line's operation when it has one, otherwise the call's. A false
        // answer marks the whole call as failed.
        if (!LancaContabilidade(QStringLiteral("L"), sdsCondicoesNota->SQLConnection(), Empresa, Revenda, operacao,
                                operacao, f("USUARIO")->AsInteger(), cbPfMensagem, SqlNulo(),
                                rtl::DateTimeToStr(entrada), 0, duplicata, 0, QString()))
            Erro = true;
    } catch (const std::exception& e) {
        // The exception goes to RepassaConflito first. If that returns, the call is marked as
        // failed.
        RepassaConflito(e);
        Erro = true;
    }
}

// --- due date and operation -----------------------------------------------------------------------------------

rtl::TDateTime TdmIntegracaoFinanceiraServer::CalculaVencimentoFormula(const QString& TipoVecto, int Dias,
                                                                       rtl::TDateTime Data) {
    // "S" means the following month and "C" the entry's own month. Any other type adds Dias days
    // to the date.
    const bool seguinte = TipoVecto == QLatin1String("S");
    if (!seguinte && TipoVecto != QLatin1String("C")) return Data + Dias;
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(Data, ano, mes, dia);
    const rtl::TDateTime primeiro = rtl::IncMonth(rtl::EncodeDate(ano, mes, 1), seguinte ? 1 : 0);
    const rtl::TDateTime ultimo = rtl::StrToDate(UltimoDiaStr(rtl::DateToStr(primeiro)));
    // A day of 0 or less keeps the entry's day.
    const int diaVencimento = Dias > 0 ? Dias : dia;
    // Days past the month's end fall to its last day. For example, type "S" with day 31 into a
    // 30-day month gives day 30; type "C" with day 10 gives the first of the month plus 9.
    return diaVencimento > rtl::DayOf(ultimo) ? ultimo : primeiro + (diaVencimento - 1);
}

// Takes the next GER_OPERACAO number for the company and dealer, inserts that operation dated Data
// under the given user, and returns the number.
int TdmIntegracaoFinanceiraServer::CriaOperacaoFinanceira(int Empresa, int Revenda, TDBXCallback* cbPfMensagem,
                                                          rtl::TDateTime Data, int Usuario, const QString& BancoDados) {
    Q_UNUSED(cbPfMensagem);
    const int operacao = BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                                QStringLiteral("GER_OPERACAO"), QStringLiteral("OPERACAO"), 1);
    ExecutaGravacao(QStringLiteral("insert into GER_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO, DES_OPERACAO,"
                                   " USUARIO) values (") +
                    SqlInteiro(Empresa) + QStringLiteral(", ") + SqlInteiro(Revenda) + QStringLiteral(", ") +
                    SqlInteiro(operacao) + QStringLiteral(", ") + SqlData(BancoDados, Data) +
                    QStringLiteral(", 'Operacao Financeira', ") + SqlInteiro(Usuario) + QStringLiteral(")"));
    return operacao;
}
