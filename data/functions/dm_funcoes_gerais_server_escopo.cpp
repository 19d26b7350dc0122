// The user's scope on the server side: the user's group, the filter of a typed company/dealer list by the
// user's released menu functions, the menu and function look-ups, attributes of transaction types and supplier
// sources, and the company/dealer condition shared with the client.
#include <QRegularExpression>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Company of the session, or 0 when no application object exists; VerificaEmpresaRevenda uses it
// as the company for a dealer-only list, and BuscaMenuLiberado uses it in its look-up.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
// Dealer of the session, or 0 when no application object exists.
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

// Accepts only 1 to 9 ASCII digits, with no sign or spaces, so the value always fits in an int (at
// most 999999999) and the text can go into SQL as it stands. "12" sets valor to 12; "-3", "" and
// "1234567890" return false and leave valor untouched.
bool Inteiro(const QString& texto, int& valor) {
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    if (!digitos.match(texto).hasMatch()) return false;
    valor = texto.toInt();
    return true;
}

} // namespace

// Closes the data set, swaps in the statement, binds each named value and opens it. It returns the
// same data set still open, so the caller reads the rows and must close it.
TSQLDataSet* TdmFuncoesGeraisServer::Abre(TSQLDataSet* ds, const QString& sql, TNamedValues valores) {
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto& v : valores)
        ds->ParamByName(QLatin1String(v.first))->SetValue(v.second);
    ds->Open();
    return ds;
}

TSQLDataSet* TdmFuncoesGeraisServer::Sds(const char* nome) {
    return FindComponentAs<TSQLDataSet>(QLatin1String(nome));
}

// Returns the user's group, or 0 when no user row exists. The id is an int, so concatenating it
// only puts digits into the statement.
int TdmFuncoesGeraisServer::BuscaGrupo(int PUsuario) {
    TSQLDataSet* ds = Abre(Sds("sdsBuscaGrupo"),
                           QStringLiteral("select grupo from ger_usuario where usuario = ") + rtl::IntToStr(PUsuario));
    const int grupo = ds->Eof() ? 0 : ds->Fields()[0]->AsInteger();
    ds->Close();
    return grupo;
}

QString TdmFuncoesGeraisServer::VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda,
                                                       int iPfMenu, int iPfUsuario) {
    // With no user, or a user whose group is 0, the list comes back exactly as given: not trimmed,
    // not checked and not re-joined.
    if (iPfUsuario == 0 || BuscaGrupo(iPfUsuario) == 0) return sPfCampo;
    TSQLDataSet* ds = dmGeralServer->FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
    // Whether a released-menu row of the user and the menu exists for the company (and the dealer, when one is
    // given); values are bound.
    auto liberado = [&](int empresa, int revenda) {
        ds->Close();
        ds->SetCommandText(
            QStringLiteral("select MENU from GER_USUARIO_MENU where USUARIO = :USUARIO and MENU = :MENU and EMPRESA = "
                           ":EMPRESA") +
            (revenda < 0 ? QString() : QStringLiteral(" and REVENDA = :REVENDA")));
        ds->ParamByName(QStringLiteral("USUARIO"))->SetValue(iPfUsuario);
        ds->ParamByName(QStringLiteral("MENU"))->SetValue(iPfMenu);
        ds->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
        if (revenda >= 0) ds->ParamByName(QStringLiteral("REVENDA"))->SetValue(revenda);
        ds->Open();
        const bool achou = !ds->Eof();
        ds->Close();
        return achou;
    };
    QString mantidos;
    // An empty item stops the whole loop rather than being skipped. "1,,2" keeps at most "1",
    // while a trailing comma as in "1,2," is harmless.
    for (const QString& parte : sPfCampo.split(QLatin1Char(','))) {
        const QString item = rtl::Trim(parte);
        if (item.isEmpty()) break;
        int empresa = 0, revenda = 0;
        // In "ER" mode each item is "empresa.revenda". An item without a dot, or with a
        // non-numeric side, is dropped: in "1.2, 3" the "3" is skipped. Any mode other than ER, E
        // or R keeps nothing.
        if (sPfEmpresaRevenda == QLatin1String("ER")) {
            const qsizetype ponto = item.indexOf(QLatin1Char('.'));
            if (ponto < 0 || !Inteiro(item.left(ponto), empresa) || !Inteiro(item.mid(ponto + 1), revenda)) continue;
            // Kept ER items are rebuilt from the parsed numbers and end with ",", while E and R
            // items end with ", ". Leading zeros are lost, so "01.2" comes back as "1.2".
            if (liberado(empresa, revenda))
                mantidos += rtl::IntToStr(empresa) + QLatin1Char('.') + rtl::IntToStr(revenda) + QLatin1Char(',');
        } else if (sPfEmpresaRevenda == QLatin1String("E")) {
            if (!Inteiro(item, empresa)) continue;
            if (liberado(empresa, -1)) mantidos += rtl::IntToStr(empresa) + QStringLiteral(", ");
        } else if (sPfEmpresaRevenda == QLatin1String("R")) {
            if (!Inteiro(item, revenda)) continue;
            // In "R" mode each dealer is checked under the session company, or company 0 when
            // there is no session.
            if (liberado(EmpresaSessao(), revenda)) mantidos += rtl::IntToStr(revenda) + QStringLiteral(", ");
        }
    }
    return RemoveVirgulasExtremas(mantidos);
}

bool TdmFuncoesGeraisServer::BuscaMenuLiberado(int PMenu, int PUsuario) {
    // Only user id 0 with no group for id 0 gets every menu. Any other user, grouped or not, needs
    // a released row for the session company and dealer.
    if (PUsuario == 0 && BuscaGrupo(0) == 0) return true;
    TSQLDataSet* ds =
        Abre(Sds("sdsAuxiliar"),
             QStringLiteral("select MENU from GER_USUARIO_MENU where MENU = :MENU and USUARIO = :USUARIO "
                            "and EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
             {{"MENU", PMenu}, {"USUARIO", PUsuario}, {"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}});
    const bool liberado = !ds->Eof();
    ds->Close();
    return liberado;
}

QString TdmFuncoesGeraisServer::BuscaDescricaoFuncao(int pfFuncao) {
    TSQLDataSet* ds = Abre(Sds("sdsAuxiliar"), QStringLiteral("select DES_FUNCAO from GER_FUNCAO where FUNCAO = ") +
                                                   rtl::IntToStr(pfFuncao));
    // A missing function gives a fixed text instead of an empty one, so callers cannot tell it
    // apart from a function with that very description.
    const QString descricao = ds->Eof() ? QStringLiteral("FUNÇÃO NÃO ENCONTRADA") : ds->Fields()[0]->AsString();
    ds->Close();
    return descricao;
}

// The attribute's value in the first row of the statement, on a data set of the call's own that no before-open
// step rewrites. The attribute must be a column of the table (read from the database's description of it)
// before it enters the statement; anything else is an error like an unknown column.
QString TdmFuncoesGeraisServer::AtributoDe(const QString& tabela, const QString& atributo, const QString& condicao) {
    // "where 1 = 0" returns no rows but still describes the columns, so FindField can test the
    // attribute before it is spliced into the second statement.
    TSQLDataSet colunas;
    colunas.SetSQLConnection(Conexao());
    colunas.SetCommandText(QStringLiteral("select * from ") + tabela + QStringLiteral(" where 1 = 0"));
    colunas.Open();
    if (!colunas.FindField(atributo)) throw rtl::EDatabaseError(QStringLiteral("Column unknown: %1").arg(atributo));
    colunas.Close();
    TSQLDataSet ds;
    ds.SetSQLConnection(Conexao());
    // With ParamCheck off, colons inside the condition are kept as text and not parsed as
    // parameters.
    ds.ParamCheck = false;
    ds.SetCommandText(QStringLiteral(" SELECT ") + atributo + QStringLiteral(" FROM ") + tabela + QStringLiteral("  ") +
                      QStringLiteral(" WHERE ") + condicao);
    ds.Open();
    // An empty string comes back both when no row matches and when the value itself is empty.
    return ds.Eof() ? QString() : ds.Fields()[0]->AsString();
}

QString TdmFuncoesGeraisServer::BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo,
                                                       TDBXCallback* cbPfMensagem, bool ExibirMsgErro) {
    // The uppercased name is used for the column check, the statement and the error message alike.
    const QString atributo = rtl::AnsiUpperCase(Atributo);
    // QuotedStr wraps the text in single quotes and doubles any quote inside it, so O'K becomes
    // 'O''K' in the condition. The message shows it in that quoted form too.
    const QString transacao = rtl::QuotedStr(Transacao);
    try {
        return AtributoDe(QStringLiteral("FAT_TIPO_TRANSACAO"), atributo,
                          QStringLiteral("TIPO_TRANSACAO = ") + transacao);
    } catch (const std::exception&) {
        if (ExibirMsgErro)
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                          QStringLiteral("[Erro 2368] Não foi possível obter o campo [%1] da transação [%2].")
                              .arg(atributo, transacao));
        return {};
    }
}

QString TdmFuncoesGeraisServer::BuscaAtributoFonteFornecedora(int Fonte, const QString& Atributo,
                                                              TDBXCallback* cbPfMensagem, bool ExibirMsgErro) {
    const QString atributo = rtl::AnsiUpperCase(Atributo);
    try {
        // Fonte is an int, so only digits enter the condition.
        return AtributoDe(QStringLiteral("FAT_FONTE"), atributo, QStringLiteral("FONTE = ") + rtl::IntToStr(Fonte));
    } catch (const std::exception&) {
        if (ExibirMsgErro)
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                          QStringLiteral("[Erro 2369] Não foi possível obter o campo [%1] da fonte fornecedora [%2].")
                              .arg(atributo, rtl::IntToStr(Fonte)));
        return {};
    }
}

QString TdmFuncoesGeraisServer::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                                  const QString& PCampoRevenda, int Opcao, const QString& Separador) {
    QStringList termos, empresas;
    QString resto = PListaEmpresas;
    while (!resto.isEmpty()) {
        // With an empty separator the whole list is one item. After a match only one character is
        // skipped, and the trimming of each piece absorbs a following space, as with ", ".
        const qsizetype fim = Separador.isEmpty() ? -1 : resto.indexOf(Separador);
        const QString item = fim < 0 ? resto : resto.left(fim);
        resto = fim < 0 ? QString() : resto.mid(fim + 1);
        const qsizetype ponto = item.indexOf(QLatin1Char('.'));
        const QString empresa = rtl::Trim(ponto < 0 ? item : item.left(ponto));
        const QString revenda = rtl::Trim(ponto < 0 ? QString() : item.mid(ponto + 1));
        // The pieces are written into the condition as they stand: only whole numbers may go there.
        int numero = 0;
        if (!Inteiro(empresa, numero)) continue;
        // Opcao 0 needs both parts to be numbers. For "1.2;3.4" with ";" and fields A, B it
        // returns "(A = 1 and B = 2) or (A = 3 and B = 4)". Items with a bad dealer are dropped,
        // and no valid items give "".
        if (Opcao == 0) {
            if (!Inteiro(revenda, numero)) continue;
            termos << QLatin1Char('(') + PCampoEmpresa + QStringLiteral(" = ") + empresa + QStringLiteral(" and ") +
                          PCampoRevenda + QStringLiteral(" = ") + revenda + QLatin1Char(')');
        } else {
            // For any other option the dealer part is ignored and duplicates are kept. "1.2;3"
            // gives "A in (1,3)" for Opcao 1 and "1,3" for any further value.
            empresas << empresa;
        }
    }
    if (Opcao == 0) return termos.join(QStringLiteral(" or "));
    if (empresas.isEmpty()) return {};
    const QString lista = empresas.join(QLatin1Char(','));
    return Opcao == 1 ? PCampoEmpresa + QStringLiteral(" in (") + lista + QLatin1Char(')') : lista;
}
