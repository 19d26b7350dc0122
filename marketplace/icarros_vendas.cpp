// The vehicle-sale transmission of the marketplace client: the invoices to report (services 80 and 81).

#include "marketplace/icarros_metodos.h"

#include "marketplace/icarros_module.h"
#include "platform/data/autonomous_ddl.h"
#include "platform/data/catalog.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

#include <optional>

namespace icarros {

namespace {

// Only whether this statement opens matters. The zero key is just a key, and any rows it returns
// are not read.
const char* const kTestaColuna = "select PENDENTE_ICA from FAT_MOVIMENTO_VEICULO   where EMPRESA = 0     and REVENDA = "
                                 "0     and NUMERO_NOTA_FISCAL = 0 ";
const char* const kAdicionaColuna = "alter table FAT_MOVIMENTO_VEICULO add PENDENTE_ICA char(1)";
// The constraint limits PENDENTE_ICA to 'S' or 'N', the two values service 81 writes. A null still
// passes the check, and null is what marks a cancellation that has not been reported.
const char* const kAdicionaRestricao =
    "ALTER TABLE FAT_MOVIMENTO_VEICULO ADD CONSTRAINT FATMOVVEI_PENICA_CK CHECK (PENDENTE_ICA IN ('S', 'N'))";

// Vehicle-department invoices of registered dealers, of an outgoing normal vehicle transaction, not yet
// reported; the date range follows.
const char* const kVendas =
    "select FMC.EMPRESA,        FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        "
    "FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        PROP.PROPOSTA  from FAT_MOVIMENTO_CAPA FMC,        "
    "FAT_MOVIMENTO_VEICULO FMV,        GER_REVENDA REV,        FAT_TIPO_TRANSACAO TR,        GER_DEPARTAMENTO DP,  "
    "      VEI_PROPOSTA PROP  where FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = FMV.REVENDA    and "
    "FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL    and "
    "FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = FMV.CONTADOR    and FMC.EMPRESA = REV.EMPRESA    "
    "and FMC.REVENDA = REV.REVENDA    and TR.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO    and DP.EMPRESA = FMC.EMPRESA    "
    "and DP.REVENDA = FMC.REVENDA    and DP.DEPARTAMENTO = FMC.DEPARTAMENTO    and PROP.EMPRESA = FMC.EMPRESA    and "
    "PROP.REVENDA = FMC.REVENDA    and PROP.CONTATO = FMC.CONTATO    and DP.IDENTIFICACAO = 'V'    and "
    "REV.ID_NO_ICARROS is not null    and TR.TIPO = 'S'    and TR.SUBTIPO_TRANSACAO = 'N'     and "
    "TR.UTILIZA_VEICULOS = 'S'    and FMV.ID_REQUISICAO_VENDA is null    and FMC.DTA_ENTRADA_SAIDA between ";

// Reported invoices of registered dealers, cancelled since, whose cancellation was not reported.
const char* const kCancelamentos =
    "select FMC.EMPRESA,        FMC.REVENDA,        FMV.ID_REQUISICAO_VENDA,        FMC.NUMERO_NOTA_FISCAL,        "
    "FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR   from FAT_MOVIMENTO_CAPA FMC,        "
    "FAT_MOVIMENTO_VEICULO FMV,        GER_REVENDA REV  where FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = "
    "FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = "
    "FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = FMV.CONTADOR    and "
    "FMC.EMPRESA = REV.EMPRESA    and FMC.REVENDA = REV.REVENDA    and REV.ID_NO_ICARROS is not null    and "
    "FMV.ID_REQUISICAO_VENDA is not null    and FMV.PENDENTE_ICA is null    and FMC.STATUS = 'C' ";

// The day of the most recent reported sale: a sale whose report failed after it stays in the range.
const char* const kUltimaVendaInformada =
    "select max(FMC.DTA_ENTRADA_SAIDA) ULTIMA   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV  where "
    "FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL "
    "   and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and "
    "FMC.CONTADOR = FMV.CONTADOR    and FMV.ID_REQUISICAO_VENDA is not null ";

// The text stops inside the subquery at "VP.EMPRESA = ". ICarrosServico80 appends the company, the
// dealer and the proposal, and then closes the parenthesis.
const char* const kCliente =
    "select FC.NOME, FC.FISJUR, PF.CPF, PJ.CGC    from FAT_CLIENTE FC   left join FAT_PESSOA_FISICA PF     on "
    "(FC.CLIENTE = PF.CLIENTE)   left join FAT_PESSOA_JURIDICA PJ     on (FC.CLIENTE = PJ.CLIENTE)  where FC.CLIENTE = "
    "(select CC.CLIENTE                        from CAC_CONTATO CC, VEI_PROPOSTA VP                       where "
    "CC.EMPRESA = VP.EMPRESA                         and CC.REVENDA = VP.REVENDA                         and "
    "CC.CONTATO = VP.CONTATO                         and VP.EMPRESA = ";

// The text ends at "PROP.EMPRESA = ". The caller appends the company, the dealer and the proposal.
const char* const kVeiculo =
    "select VEI.CHASSI,        VEI.NOVO_USADO,        FAM.MARCA,        MO.DES_MODELO,        MO.VERSAO_VEICULO   "
    "from VEI_PROPOSTA PROP,        VEI_VEICULO VEI,         VEI_MODELO MO,        VEI_FAMILIA FAM  where "
    "PROP.EMPRESA = VEI.EMPRESA    and PROP.VEICULO = VEI.VEICULO    and MO.EMPRESA = VEI.EMPRESA    and MO.MODELO = "
    "VEI.MODELO    and MO.EMPRESA = FAM.EMPRESA    and MO.FAMILIA = FAM.FAMILIA    and PROP.EMPRESA = ";

// The financier is left-joined, so a deal without one still returns a row, with a null name and a
// null CNPJ. min(D.CGC) picks a single CNPJ when that client has several.
const char* const kFinanciamento =
    "select A.VAL_VEICULO,        A.VAL_FINANCIADO,        C.NOME NOME_FINANCEIRA,        (select min(D.CGC) from "
    "FAT_PESSOA_JURIDICA D          where D.CLIENTE = C.CLIENTE) CNPJ,        B.PROPOSTA   from VEI_PROPOSTA B,      "
    "  VEI_NEGOCIACAO A  left join FAT_CLIENTE C     on (A.FINANCEIRA = C.CLIENTE)  where A.EMPRESA = B.EMPRESA    "
    "and A.REVENDA = B.REVENDA    and A.PROPOSTA = B.PROPOSTA    and A.NEGOCIACAO = B.NEGOCIACAO_FINAL    and "
    "A.EMPRESA = ";

// Decimal text of a number, ready to be concatenated into SQL.
QString N(qint64 v) {
    return QString::number(v);
}

// The invoice's key from the company on: "<empresa>   and REVENDA = ... and CONTADOR = <contador>".
QString ChaveNota(int Empresa, int Revenda, int NumeroNota, const QString& SerieNota, const QString& Transacao,
                  int Contador) {
    // For Empresa 1, Revenda 2, NumeroNota 150, SerieNota "1", Transacao "V21" and Contador 3,
    // this gives "1   and REVENDA = 2   and NUMERO_NOTA_FISCAL = 150   and SERIE_NOTA_FISCAL = '1'
    // and TIPO_TRANSACAO = 'V21'   and CONTADOR = 3". Callers put "where EMPRESA = " in front of
    // it.
    return N(Empresa) + QStringLiteral("   and REVENDA = ") + N(Revenda) + QStringLiteral("   and NUMERO_NOTA_FISCAL = ") +
           N(NumeroNota) + QStringLiteral("   and SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(SerieNota) +
           QStringLiteral("   and TIPO_TRANSACAO = ") + rtl::QuotedStr(Transacao) + QStringLiteral("   and CONTADOR = ") +
           N(Contador);
}

// The named field of the current row, as text.
QString Campo(dal::TSQLDataSet& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome))->AsString();
}

} // namespace

// Works out the date range, adding PENDENTE_ICA first if the column is missing. Then it reports
// each unreported sale in the range through service 80. Next it reports each unreported
// cancellation, with no date range, through service 81. Finally it raises the first error
// collected along the way.
void TICarrosMetodosClass::BuscaNotasPendentesTransmissaoVendas() {
    const rtl::TDateTime hoje = rtl::Date();
    // Without a last reported sale before today, or a missing column, the range covers today
    // alone.
    rtl::TDateTime inicio = hoje;

    // The column of the reported cancellations, added on the first run against an older database; only a column
    // that is really missing widens the range, any other failure of the test stops the run here.
    bool colunaFaltava = false;
    try {
        sdsAux1->Close();
        sdsAux1->SetCommandText(QLatin1String(kTestaColuna));
        sdsAux1->Open();
        sdsAux1->Close();
    } catch (...) {
        sdsAux1->Close();
        // The catalog lookup tells a missing column apart from any other reason the test query
        // failed.
        const bool existe = dal::CatalogHasColumn(SQLConnection, QStringLiteral("FAT_MOVIMENTO_VEICULO"),
                                                  QStringLiteral("PENDENTE_ICA"));
        // The column exists, so the failure had some other cause; it is raised again unchanged.
        if (existe) throw;
        colunaFaltava = true;
    }
    if (colunaFaltava) {
        // On Firebird each change commits on its own, so a refused one cannot pass for committed.
        const auto ddl = [this](const char* texto) {
            const QString sql = QLatin1String(texto);
            ExecutaComando(BancoDados == QLatin1String("INTERBASE") ? dal::AutonomousDdl(sql) : sql);
        };
        // The column is added before the constraint, because the constraint refers to it.
        ddl(kAdicionaColuna);
        ddl(kAdicionaRestricao);
        // When the column was missing, the range starts at a fixed early day, so sales from before
        // this run are also picked up.
        inicio = rtl::FromQDate(QDate(2017, 1, 1));
    } else {
        sdsAux1->Close();
        sdsAux1->SetCommandText(QLatin1String(kUltimaVendaInformada));
        sdsAux1->Open();
        // An empty result or a null ULTIMA (no sale reported yet) leaves the start at today.
        // DateOf drops the time, so a sale reported yesterday at 15:30 moves the start back to
        // yesterday.
        if (!sdsAux1->IsEmpty()) {
            const dal::TField* ultima = sdsAux1->FieldByName(QStringLiteral("ULTIMA"));
            if (!ultima->IsNull() && rtl::DateOf(ultima->AsDateTime()) < hoje) inicio = rtl::DateOf(ultima->AsDateTime());
        }
        sdsAux1->Close();
    }
    // The end is one day after today, so a sale made today with a time of day, such as 14:00, is
    // still inside the "between" range.
    const rtl::TDateTime fim = hoje + 1;

    // One invoice that fails does not hold back the others: its error goes to the internal log, and the first
    // one is raised once the walk is over.
    std::optional<QString> primeiroErro;
    // Only rtl::Exception is caught here; an exception of any other type still leaves the loop and
    // ends the run.
    const auto informa = [&](const std::function<void()>& servico) {
        try {
            servico();
        } catch (const rtl::Exception& e) {
            GravaLogInterno(e.Message);
            // Every message goes to the log, but only the first is kept for raising at the end.
            if (!primeiroErro) primeiroErro = e.Message;
        }
    };

    // The invoices are walked on sdsAux2 because ICarrosServico80 closes and reopens sdsAux1 for
    // its own queries. Walking on sdsAux1 would lose the position.
    dal::TSQLDataSet& notas = *sdsAux2;
    notas.Close();
    // The two dates complete the "between " that ends kVendas.
    notas.SetCommandText(QLatin1String(kVendas) + DataPSql(BancoDados, inicio) + QStringLiteral(" and ") +
                         DataPSql(BancoDados, fim));
    notas.Open();
    for (notas.First(); !notas.Eof(); notas.Next()) {
        const auto i = [&](const char* nome) { return notas.FieldByName(QLatin1String(nome))->AsInteger(); };
        const int empresa = i("EMPRESA"), revenda = i("REVENDA"), proposta = i("PROPOSTA"),
                  numero = i("NUMERO_NOTA_FISCAL"), contador = i("CONTADOR");
        const QString serie = Campo(notas, "SERIE_NOTA_FISCAL"), transacao = Campo(notas, "TIPO_TRANSACAO");
        // A null connection makes the service skip SetaConexao and keep the current connection.
        informa([&] { ICarrosServico80(nullptr, empresa, revenda, proposta, numero, serie, transacao, contador); });
    }

    // The same dataset is reused for the cancellations. They are chosen by status and
    // PENDENTE_ICA, not by date.
    notas.Close();
    notas.SetCommandText(QLatin1String(kCancelamentos));
    notas.Open();
    for (notas.First(); !notas.Eof(); notas.Next()) {
        const auto i = [&](const char* nome) { return notas.FieldByName(QLatin1String(nome))->AsInteger(); };
        const int empresa = i("EMPRESA"), revenda = i("REVENDA"), numero = i("NUMERO_NOTA_FISCAL"),
                  contador = i("CONTADOR");
        // ID_REQUISICAO_VENDA holds the operation id that service 80 stored. It is read as a float
        // because service 81 takes it as a double.
        const double operacao = notas.FieldByName(QStringLiteral("ID_REQUISICAO_VENDA"))->AsFloat();
        const QString serie = Campo(notas, "SERIE_NOTA_FISCAL"), transacao = Campo(notas, "TIPO_TRANSACAO");
        informa([&] { ICarrosServico81(nullptr, empresa, revenda, operacao, numero, serie, transacao, contador); });
    }
    notas.Close();

    // The error is raised only after both walks, so a failed sale does not stop the cancellations
    // from being reported.
    if (primeiroErro) throw rtl::Exception(*primeiroErro);
}

// Fills a TOperacaoVenda from four queries: the customer, the vehicle, the invoice and the
// financing. It sends the sale as service 80 and writes the returned operation id into
// ID_REQUISICAO_VENDA. Any exception along the way goes to Falha.
void TICarrosMetodosClass::ICarrosServico80(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            int Proposta, int NumeroNota, const QString& SerieNota,
                                            const QString& Transacao, int Contador) {
    // (The platform's COM initialisation of the calling thread has no counterpart here.)
    try {
        // With a connection given, SetaConexao runs first; with nullptr, the current connection is
        // used.
        if (pSQLConnection != nullptr) SetaConexao(pSQLConnection, pEmpresa, pRevenda);
        const auto venda = std::make_unique<TOperacaoVenda>();
        const auto retorno = std::make_unique<TOperacaoVendaRetorno>();
        venda->CNPJ = BuscaCNPJRevenda(pEmpresa, pRevenda);
        const QString chave = ChaveNota(pEmpresa, pRevenda, NumeroNota, SerieNota, Transacao, Contador);
        dal::TSQLDataSet& q = *sdsAux1;
        // Reopens sdsAux1 with the text and returns true when there is at least one row. Each
        // section below reads only the first row.
        const auto abre = [&q](const QString& texto) {
            q.Close();
            q.SetCommandText(texto);
            q.Open();
            return !q.IsEmpty();
        };

        TOperacaoVendaCliente& cliente = *venda->Venda->Cliente;
        // When no row comes back, the customer fields keep the values they already had.
        if (abre(QLatin1String(kCliente) + N(pEmpresa) +
                 QStringLiteral("                        and VP.REVENDA =  ") + N(pRevenda) +
                 QStringLiteral("                        and VP.PROPOSTA = ") + N(Proposta) + QStringLiteral(") "))) {
            cliente.TipoPessoa = Campo(q, "FISJUR");
            // FISJUR "F" takes the CPF column; any other value takes CGC.
            cliente.CPFCNPJ = cliente.TipoPessoa == QLatin1String("F") ? Campo(q, "CPF") : Campo(q, "CGC");
            // Names are cut to 50 characters, and the vehicle texts below to 20, before they are
            // sent.
            cliente.Nome = Campo(q, "NOME").left(50);
        }

        TOperacaoVendaVeiculo& veiculo = *venda->Venda->Veiculo;
        if (abre(QLatin1String(kVeiculo) + N(pEmpresa) + QStringLiteral("   and PROP.REVENDA = ") + N(pRevenda) +
                 QStringLiteral("   and PROP.PROPOSTA = ") + N(Proposta))) {
            veiculo.Chassi = Campo(q, "CHASSI");
            veiculo.Marca = Campo(q, "MARCA").left(20);
            veiculo.Modelo = Campo(q, "DES_MODELO").left(20);
            veiculo.Versao = Campo(q, "VERSAO_VEICULO").left(20);
            // NOVO_USADO 'N' sets ZeroKm, which matches the 'N'/'U' mapping that service 11
            // stores.
            veiculo.ZeroKm = Campo(q, "NOVO_USADO") == QLatin1String("N");
        }

        TOperacaoVendaNegociacao& negociacao = *venda->Venda->Negociacao;
        // The sale value is the invoice total less its discount: for example, 50000 − 2000 gives
        // 48000.
        if (abre(QStringLiteral("select DTA_ENTRADA_SAIDA, (TOT_NOTA_FISCAL - VALDESCONTO) TOTAL_NF   from "
                                "FAT_MOVIMENTO_CAPA  where EMPRESA = ") +
                 chave)) {
            negociacao.DataVenda =
                rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), q.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
            negociacao.ValorVenda = q.FieldByName(QStringLiteral("TOTAL_NF"))->AsInteger();
        }
        // The invoice number is sent even when the invoice query finds no row.
        negociacao.NumeroNota = NumeroNota;

        if (abre(QLatin1String(kFinanciamento) + N(pEmpresa) + QStringLiteral("   and A.REVENDA = ") + N(pRevenda) +
                 QStringLiteral("   and B.PROPOSTA = ") + N(Proposta))) {
            // Without a financing row, ValorFinanciado and the financier's CNPJ and name keep the
            // values they already had.
            negociacao.ValorFinanciado = q.FieldByName(QStringLiteral("VAL_FINANCIADO"))->AsInteger();
            venda->Venda->Financeira->CNPJ = Campo(q, "CNPJ");
            venda->Venda->Financeira->Nome = Campo(q, "NOME_FINANCEIRA").left(50);
        }
        // sdsAux1 is closed before the module call.
        q.Close();

        // ModuloIntegra converts the request into the module's code page and the reply back, and
        // the reply fills retorno.
        retorno->AssignFromJSON(ModuloIntegra(80, venda->AsJSON(false, false)));

        // A positive id is written as the text of its JSON number. Any other reply writes -2
        // instead. In both cases the column becomes non-null, so kVendas does not pick this
        // invoice again.
        if (retorno->OperacaoId > 0)
            ExecutaComando(QStringLiteral("update FAT_MOVIMENTO_VEICULO    set ID_REQUISICAO_VENDA = ") +
                           QString::fromStdString(JsonNumberText(retorno->OperacaoId)) +
                           QStringLiteral(" where EMPRESA = ") + chave);
        else
            ExecutaComando(QStringLiteral("update FAT_MOVIMENTO_VEICULO    set ID_REQUISICAO_VENDA = -2  where EMPRESA = ") +
                           chave);
    } catch (...) {
        // Every failure, whether from the database or the module, is reported as a failure of
        // service 80.
        Falha(80, QString(), false);
    }
}

// Sends the stored operation id for cancellation as service 81. It then marks PENDENTE_ICA 'N'
// when the reply's status description is exactly "Ok", and 'S' otherwise.
void TICarrosMetodosClass::ICarrosServico81(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            double IdOperacao, int NumeroNota, const QString& SerieNota,
                                            const QString& Transacao, int Contador) {
    // (The platform's COM initialisation of the calling thread has no counterpart here.)
    try {
        if (pSQLConnection != nullptr) SetaConexao(pSQLConnection, pEmpresa, pRevenda);
        const auto cancelamento = std::make_unique<TCancelamentoVenda>();
        const auto retorno = std::make_unique<TCancelamentoVendaRetorno>();
        cancelamento->CNPJ = BuscaCNPJRevenda(pEmpresa, pRevenda);
        cancelamento->OperacaoId = IdOperacao;
        retorno->AssignFromJSON(ModuloIntegra(81, cancelamento->AsJSON(false, false)));
        // A reply without a status is raised before the update runs, so PENDENTE_ICA stays null
        // and the invoice is selected again on the next run.
        if (!retorno->Status) throw rtl::Exception(QStringLiteral("A resposta do iCarros não trouxe o Status."));
        // The comparison is exact and case-sensitive: "OK" leads to 'S'.
        const QString pendente = retorno->Status->Descricao == QLatin1String("Ok") ? QStringLiteral("'N'")
                                                                                   : QStringLiteral("'S'");
        // Either value is non-null, so kCancelamentos does not select this invoice again.
        ExecutaComando(QStringLiteral("update FAT_MOVIMENTO_VEICULO    set PENDENTE_ICA = ") + pendente +
                       QStringLiteral("  where EMPRESA = ") +
                       ChaveNota(pEmpresa, pRevenda, NumeroNota, SerieNota, Transacao, Contador));
    } catch (...) {
        // Every failure here is reported as a failure of service 81.
        Falha(81, QString(), false);
    }
}

} // namespace icarros
