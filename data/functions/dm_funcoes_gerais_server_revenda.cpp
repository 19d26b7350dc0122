// Dealer look-ups and environment checks on the server side: parameter flags of the dealer, the customer's
// state, the split of a cheque's magnetic line, the free space of the database and the URL shortener.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/functions/zq_compacta_api.h"
#include "data/general/module_libraries.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// The values are written into the SQL as literals, not bound. Example: (1, 2) gives " where
// EMPRESA = 1 and REVENDA = 2".
QString ChaveRevenda(int empresa, int revenda) {
    return QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(empresa) + QStringLiteral(" and REVENDA = ") +
           rtl::IntToStr(revenda);
}

// Formats with two decimal places for the warning texts, e.g. 7.5 becomes 7.50.
QString Percentual(double valor) {
    return rtl::FormatFloat(QStringLiteral("0.00"), valor);
}

// The space of each tablespace or data file, in megabytes, by database kind.
const QString kEspacoOracle = QStringLiteral(
    "select D.TABLESPACE_NAME, D.AUTOEXTENSIBLE, round(D.TAMANHO_MAXIMO) TAMANHO_MAXIMO, "
    "round(D.TAMANHO_REAL) TAMANHO_REAL, round(D.TAMANHO_REAL - nvl(F.ESPACO_LIVRE, 0)) ESPACO_OCUPADO, "
    "nvl(round(100 * F.ESPACO_LIVRE / D.TAMANHO_REAL, 2), 0) PERCENTUAL_LIVRE "
    "from (select DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE, sum(DF.MAXBYTES) / 1024 / 1024 TAMANHO_MAXIMO, "
    "sum(DF.BYTES) / 1024 / 1024 TAMANHO_REAL "
    "from SYS.DBA_DATA_FILES DF inner join SYS.DBA_TABLESPACES TS on (TS.TABLESPACE_NAME = DF.TABLESPACE_NAME) "
    "where TS.TABLESPACE_NAME not in ('SYSAUX', 'SYSTEM') and TS.CONTENTS = 'PERMANENT' "
    "group by DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE) D "
    "left join (select TABLESPACE_NAME, sum(BYTES) / 1024 / 1024 ESPACO_LIVRE from SYS.DBA_FREE_SPACE "
    "group by TABLESPACE_NAME) F on (F.TABLESPACE_NAME = D.TABLESPACE_NAME) "
    "order by D.TAMANHO_REAL desc");

// SQL Server counts file sizes in 8 KB pages, so dividing by 128 gives megabytes. Only data files
// (ROWS) are listed, each file name standing in as a tablespace name; a growth of 0 reads as not
// autoextensible.
const QString kEspacoSQLServer =
    QStringLiteral("select A.TABLESPACE_NAME, A.AUTOEXTENSIBLE, A.TAMANHO_MAXIMO, A.TAMANHO_REAL, "
                   "A.TAMANHO_REAL - A.ESPACO_LIVRE ESPACO_OCUPADO, "
                   "coalesce(round(100 * A.ESPACO_LIVRE / nullif(A.TAMANHO_REAL, 0), 2), 0.00) PERCENTUAL_LIVRE "
                   "from (select NAME TABLESPACE_NAME, case when GROWTH = 0 then 'NO' else 'YES' end AUTOEXTENSIBLE, "
                   "round(MAX_SIZE / 128, 0) TAMANHO_MAXIMO, round(SIZE / 128, 0) TAMANHO_REAL, "
                   "case when SIZE < 128 then 1 else round(SIZE / 128, 0) end "
                   "- cast(fileproperty(NAME, 'SpaceUsed') as int) / 128.0 ESPACO_LIVRE "
                   "from SYS.DATABASE_FILES where TYPE_DESC = 'ROWS') A");

// The size of the whole database, in megabytes.
const QString kTamanhoFirebird =
    QStringLiteral("select MON$PAGES * MON$PAGE_SIZE / 1048576.0 ESPACO_OCUPADO from MON$DATABASE");

} // namespace

// Reads only the first row's first column; the flag is true only for exactly S. No row, or any
// other value, gives false. Query errors propagate to the caller.
bool TdmFuncoesGeraisServer::Flag(const QString& sql) {
    TSQLDataSet* ds = Abre(sdsAux, sql);
    const bool sim = !ds->Eof() && ds->Fields()[0]->AsString() == QLatin1String("S");
    ds->Close();
    return sim;
}

bool TdmFuncoesGeraisServer::UtilizaWebVeiculos(int pEmpresa, int pRevenda) {
    return Flag(QStringLiteral("select UTILIZA_WEBMOTORS from VEI_PARAMETRO") + ChaveRevenda(pEmpresa, pRevenda));
}

bool TdmFuncoesGeraisServer::UsaPrecoMarkUp(int pEmpresa, int pRevenda) {
    return Flag(QStringLiteral("select USA_PRECO_MARKUP from PEC_PARAMETRO") + ChaveRevenda(pEmpresa, pRevenda));
}

bool TdmFuncoesGeraisServer::AutopartLiberado(TDBXCallback* cbPfMensagem, int PEmpresa, int PRevenda,
                                              bool ExibirMensagem) {
    // A company or dealer of -1 means the session's, when there is a session. Without one, -1 goes
    // into the look-up as is.
    const int empresa = PEmpresa == -1 && Aplicacao ? Aplicacao->Empresa() : PEmpresa;
    const int revenda = PRevenda == -1 && Aplicacao ? Aplicacao->Revenda() : PRevenda;
    bool liberado = false;
    // A failing query counts as not released, and the warning still follows when ExibirMensagem is
    // set.
    try {
        liberado = Flag(QStringLiteral("select AUTOPART from VWB_PARAMETRO") + ChaveRevenda(empresa, revenda));
    } catch (const std::exception&) {
        sdsAux->Close();
    }
    if (!liberado && ExibirMensagem)
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"),
                      QStringLiteral("Autopart não liberado para uso nesta revenda."));
    return liberado;
}

QString TdmFuncoesGeraisServer::RetornaUFCliente(int Empresa, int Revenda, int Cliente) {
    // Joins the customer row with the dealer row, values written in as literals. Either row
    // missing gives an empty string.
    TSQLDataSet* ds = Abre(Sds("sdsDisponivel"),
                           QStringLiteral("select FC.UF_ENTREGA, FC.UF_COBRANCA, FC.ENDERECO_MALA, GR.UF "
                                          "from FAT_CLIENTE FC, GER_REVENDA GR where FC.CLIENTE = ") +
                               rtl::IntToStr(Cliente) + QStringLiteral(" and GR.EMPRESA = ") + rtl::IntToStr(Empresa) +
                               QStringLiteral(" and GR.REVENDA = ") + rtl::IntToStr(Revenda));
    QString uf;
    if (!ds->Eof()) {
        const int endereco = ds->FieldByName(QStringLiteral("ENDERECO_MALA"))->AsInteger();
        const QString revenda = ds->FieldByName(QStringLiteral("UF"))->AsString();
        // ENDERECO_MALA 1 picks the delivery state and 2 the billing state; any other value picks
        // the dealer's state, which is also used when the chosen state is blank.
        uf = endereco == 1   ? ds->FieldByName(QStringLiteral("UF_ENTREGA"))->AsString()
             : endereco == 2 ? ds->FieldByName(QStringLiteral("UF_COBRANCA"))->AsString()
                             : revenda;
        if (uf.isEmpty()) uf = revenda;
    }
    ds->Close();
    return uf;
}

bool TdmFuncoesGeraisServer::RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque,
                                                 QString& pConta) {
    // Outputs are reset first, so every false result leaves zeros and an empty account.
    pBanco = pAgencia = pNroCheque = 0;
    pConta.clear();
    // The pieces are read by position (from 1): a line too short to hold them is no cheque line.
    if (pCMC7.size() < 19) return false;
    // Copy counts from 1: the bank is characters 2–4, the agency 5–8 and the cheque 14–19, which
    // is why 19 characters are the minimum.
    const QString banco = rtl::Trim(rtl::Copy(pCMC7, 2, 3));
    const QString agencia = rtl::Trim(rtl::Copy(pCMC7, 5, 4));
    const QString cheque = rtl::Trim(rtl::Copy(pCMC7, 14, 6));
    if (!IsNumber(banco) || !IsNumber(agencia) || !IsNumber(cheque)) return false;
    int nBanco = 0, nAgencia = 0, nCheque = 0;
    if (!rtl::TryStrToInt(banco, nBanco) || !rtl::TryStrToInt(agencia, nAgencia) || !rtl::TryStrToInt(cheque, nCheque))
        return false;
    // A bank with no configuration row still succeeds, with an empty account.
    TSQLDataSet* ds = Abre(Sds("sdsAuxLoc"), QStringLiteral("select * from GER_CONFIGURACAO_CMC7 where NRO_BANCO = ") +
                                                 rtl::IntToStr(nBanco) + QStringLiteral(" order by NRO_BANCO"));
    QString conta;
    if (!ds->Eof()) {
        const int digitos = ds->FieldByName(QStringLiteral("NRO_DIGITOS_CONTA"))->AsInteger();
        ds->Close();
        // The account ends at position 32.
        if (digitos > 0) {
            // The account is the last digitos characters up to position 32. Example: 10 digits
            // copies from 33 − 10 = 23, characters 23–32. More than 32 digits, or a line shorter
            // than 32, fails. Zero or fewer digits succeeds with no account.
            if (digitos > 32 || pCMC7.size() < 32) return false;
            conta = rtl::Trim(rtl::Copy(pCMC7, 33 - digitos, digitos));
        }
    }
    ds->Close();
    pBanco = nBanco;
    pAgencia = nAgencia;
    pNroCheque = nCheque;
    pConta = conta;
    return true;
}

// Only sends warnings. The minimum free percentage and the maximum size come from GER_REVENDA; a
// minimum of 0, or a database kind other than the three handled, skips every check.
void TdmFuncoesGeraisServer::VerificaTablespaces(TDBXCallback* cbPfMensagem) {
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    auto aviso = [cbPfMensagem](const QString& texto) {
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"), texto);
    };
    try {
        // Always the first company's first dealer, whatever the session.
        TSQLDataSet* ds = Abre(sdsAux, QStringLiteral("select PCT_LIVRE_BD, TAMANHO_MAXIMO_BD from GER_REVENDA") +
                                           ChaveRevenda(1, 1));
        const double livreMinimo = ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
        const double maximo = ds->Eof() ? 0 : ds->Fields()[1]->AsFloat();
        ds->Close();
        double ocupado = 0;
        bool verifica = livreMinimo > 0;
        if (verifica && (banco == QLatin1String("ORACLE") || banco == QLatin1String("SQLSERVER"))) {
            Abre(sdsAux, banco == QLatin1String("ORACLE") ? kEspacoOracle : kEspacoSQLServer);
            for (; !sdsAux->Eof(); sdsAux->Next()) {
                auto campo = [this](const char* nome) { return sdsAux->FieldByName(QLatin1String(nome)); };
                const QString nome = campo("TABLESPACE_NAME")->AsString();
                const double percentual = campo("PERCENTUAL_LIVRE")->AsFloat();
                const double tamanhoMaximo = campo("TAMANHO_MAXIMO")->AsFloat();
                const double espacoOcupado = campo("ESPACO_OCUPADO")->AsFloat();
                // A file at or below the minimum free percentage warns at once when not
                // autoextensible. When autoextensible with a known maximum, free space is
                // recomputed against that maximum: 900 MB used of 1000 MB gives 10%, which warns
                // when the minimum is 10 or more.
                if (campo("PERCENTUAL_LIVRE")->AsInteger() <= livreMinimo) {
                    if (campo("AUTOEXTENSIBLE")->AsString() == QLatin1String("NO")) {
                        aviso(QStringLiteral("O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma "
                                             "não está definida como autoexpansível. Favor entrar em contato com o "
                                             "Grupo Tarnek Zubo. Percentual de espaço livre [%2].")
                                  .arg(nome, Percentual(percentual)));
                    } else if (tamanhoMaximo > 0) {
                        const double livre = 100 - espacoOcupado / tamanhoMaximo * 100;
                        if (livre <= livreMinimo)
                            aviso(QStringLiteral("O tamanho da tablespace <%1> precisará ser aumentado em breve e a "
                                                 "mesma já está com o seu tamanho máximo. Favor entrar em contato com "
                                                 "o Grupo Tarnek Zubo. Percentual de espaço livre [%2].")
                                      .arg(nome, Percentual(livre)));
                    }
                }
                // Every file's used space is added, warned or not, for the total check below.
                ocupado += espacoOcupado;
            }
            sdsAux->Close();
        } else if (verifica && banco == QLatin1String("INTERBASE")) {
            // No tablespaces here: the database's own size counts against the maximum.
            Abre(sdsAux, kTamanhoFirebird);
            // Pages times page size, divided by 1048576, gives the size in megabytes.
            ocupado = sdsAux->Eof() ? 0 : sdsAux->Fields()[0]->AsFloat();
            sdsAux->Close();
        } else {
            verifica = false;
        }
        if (verifica && maximo > 0) {
            // Example: maximum 10000 MB and 9500 MB used gives 5% free, which warns when the
            // minimum is 5 or more. A maximum of 0 skips this check.
            const double livre = 100 - ocupado * 100 / maximo;
            if (livre <= livreMinimo)
                aviso(QStringLiteral("O tamanho máximo permitido da base de dados, definido no cadastro de empresas e "
                                     "revendas, está para ser atingido. Favor entrar em contato com o Grupo Tarnek "
                                     "Zubo. Percentual de espaço livre [%1].")
                          .arg(Percentual(livre)));
        }
    } catch (...) {
        // On any failure the data set is closed and its text cleared before rethrowing, as on the
        // normal path below, so the next user starts fresh.
        sdsAux->Close();
        sdsAux->SetCommandText(QString());
        throw;
    }
    sdsAux->Close();
    sdsAux->SetCommandText(QString());
}

QString TdmFuncoesGeraisServer::EncurtarUrl(const QString& Url) {
    // Bound at the first call: a missing library fails here, naming its file.
    if (!compacta_)
        compacta_ = os::DynamicLibrary::openIn(ModuleLibraryFolder(), QLatin1String(zqcompacta::kBiblioteca));
    // The library is opened once and kept in compacta_, but the entry point is looked up by name
    // on every call.
    return compacta_->bind<zqcompacta::EncurtaUrlFn>(QStringLiteral("DLLEncurtaUrl"))(Url);
}
