// The user's scope on the client side: the SQL texts that list the companies, dealers and brands the user may
// work on for a menu function, conditions built from company/dealer and compound-key lists, the packing and
// unpacking of compound keys, the multi-selection of records, a field of a delimited line, and the forwarders
// of the server's look-ups.
#include <QApplication>
#include <algorithm>

#include "components/cx_grid_table_view.h"
#include "components/frm_busca_um_registro.h"
#include "connection/sql_dataset_tarnek.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/sql_builders.h"

using namespace dal;

namespace {

// Joins the fields of one compound key inside a single list entry. SeparaCamposChave writes it,
// AgrupaCamposChave turns it back into the caller's field separator, and SelecionaRegistros builds
// its keys with it.
const QString kSeparadorChave = QStringLiteral("<|>");

// The released dealers of the user for the menu: the join every restricted text shares.
QString JoinUsuarioMenu(const QString& alias, const QString& condicaoJoin) {
    // condicaoJoin lands inside the join's parentheses. With alias GMU and condition " and
    // GR.MARCA = 'X'", the text ends "GR.REVENDA = GMU.REVENDA and GR.MARCA = 'X')".
    return QStringLiteral(" from GER_USUARIO_MENU ") + alias +
           QStringLiteral(" inner join GER_REVENDA GR on (GR.EMPRESA = ") + alias +
           QStringLiteral(".EMPRESA and GR.REVENDA = ") + alias + QStringLiteral(".REVENDA") + condicaoJoin +
           QStringLiteral(")");
}

QString CondicaoUsuarioMenu(const QString& alias, int PMenu, int PUsuario) {
    // With alias GMU, menu 12 and user 5 this gives " where GMU.USUARIO = 5 and GMU.MENU = 12".
    // Callers append further conditions with " and".
    return QStringLiteral(" where ") + alias + QStringLiteral(".USUARIO = ") + rtl::IntToStr(PUsuario) +
           QStringLiteral(" and ") + alias + QStringLiteral(".MENU = ") + rtl::IntToStr(PMenu);
}

} // namespace

// --- forwarders ---------------------------------------------------------------------------------------------

int TdmFuncoesGerais::BuscaGrupo(int PUsuario) {
    return dmFuncoesGeraisServer->BuscaGrupo(PUsuario);
}

QString TdmFuncoesGerais::VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu,
                                                 int iPfUsuario) {
    return dmFuncoesGeraisServer->VerificaEmpresaRevenda(sPfCampo, sPfEmpresaRevenda, iPfMenu, iPfUsuario);
}

bool TdmFuncoesGerais::BuscaMenuLiberado(int PMenu, int PUsuario) {
    return dmFuncoesGeraisServer->BuscaMenuLiberado(PMenu, PUsuario);
}

QString TdmFuncoesGerais::BuscaDescricaoFuncao(int pfFuncao) {
    return dmFuncoesGeraisServer->BuscaDescricaoFuncao(pfFuncao);
}

QString TdmFuncoesGerais::BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo,
                                                 bool ExibirMsgErro) {
    // Passes the shared message callback, so the server can report through it when ExibirMsgErro
    // asks for it.
    return dmFuncoesGeraisServer->BuscaAtributoTransacao(Transacao, Atributo, udmGeral::cbMensagemGeral, ExibirMsgErro);
}

QString TdmFuncoesGerais::BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro) {
    // The source arrives as a double and is truncated before the call, so 12.9 goes as 12.
    return dmFuncoesGeraisServer->BuscaAtributoFonteFornecedora(int(rtl::Trunc(Fonte)), Atributo,
                                                                udmGeral::cbMensagemGeral, ExibirMsgErro);
}

// --- SQL texts of the user's scope --------------------------------------------------------------------------

bool TdmFuncoesGerais::UsuarioRestrito(int PUsuario) {
    // User 0 is never restricted and never reaches BuscaGrupo. Any other user is restricted when
    // the server gives a nonzero group.
    return PUsuario != 0 && BuscaGrupo(PUsuario) != 0;
}

QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario) {
    // An unrestricted user gets every dealer of every company.
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
    // A restricted user gets only the dealers released to them in GER_USUARIO_MENU for this menu.
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") +
           JoinUsuarioMenu(QStringLiteral("GMU"), {}) + CondicaoUsuarioMenu(QStringLiteral("GMU"), PMenu, PUsuario) +
           QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario) {
    // The unrestricted case is the plain dealer list. The restricted case also needs a
    // GER_USUARIO_REVENDA row with VISUALIZAR_VENDEDORES = 'S'.
    if (!UsuarioRestrito(PUsuario)) return BuscaEmpresaRevendaUsuario(PMenu, PUsuario);
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") +
           JoinUsuarioMenu(QStringLiteral("GMU"), {}) +
           QStringLiteral(" inner join GER_USUARIO_REVENDA GUR on (GUR.EMPRESA = GR.EMPRESA and GUR.REVENDA = "
                          "GR.REVENDA and GUR.USUARIO = GMU.USUARIO)") +
           CondicaoUsuarioMenu(QStringLiteral("GMU"), PMenu, PUsuario) +
           QStringLiteral(" and GUR.VISUALIZAR_VENDEDORES = 'S' order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaRevendaUsuario(int PMenu, int PUsuario) {
    // The session company, or 0 when there is no Aplicacao; both branches filter by it.
    const QString empresa = rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0);
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA where EMPRESA = ") + empresa +
               QStringLiteral(" order by EMPRESA, REVENDA");
    return QStringLiteral("select GR.REVENDA, GR.NOME_FANTASIA") + JoinUsuarioMenu(QStringLiteral("GMU"), {}) +
           CondicaoUsuarioMenu(QStringLiteral("GMU"), PMenu, PUsuario) + QStringLiteral(" and GR.EMPRESA = ") +
           empresa + QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaEmpresaUsuario(int PMenu, int PUsuario) {
    // distinct, because each dealer row repeats its company.
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select distinct EMPRESA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA");
    return QStringLiteral("select distinct GR.EMPRESA, RAZAO_SOCIAL") + JoinUsuarioMenu(QStringLiteral("GMU"), {}) +
           CondicaoUsuarioMenu(QStringLiteral("GMU"), PMenu, PUsuario) + QStringLiteral(" order by GR.EMPRESA");
}

QString TdmFuncoesGerais::BuscaMarcaUsuario(int PMenu, int PUsuario) {
    // The brand join is shared by both texts; in the restricted one it comes after the dealer
    // join, so GR is already defined.
    const QString marca = QStringLiteral(" inner join GER_MARCA M on (M.MARCA = GR.MARCA)");
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("SELECT distinct GR.MARCA, M.NOME_MARCA from GER_REVENDA GR") + marca +
               QStringLiteral(" order by GR.MARCA");
    // The alias here is GUM rather than GMU; the join and condition builders take it as given.
    return QStringLiteral("SELECT distinct GR.MARCA, M.NOME_MARCA") + JoinUsuarioMenu(QStringLiteral("GUM"), {}) +
           marca + CondicaoUsuarioMenu(QStringLiteral("GUM"), PMenu, PUsuario) + QStringLiteral(" order by GR.MARCA");
}

QString TdmFuncoesGerais::BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca,
                                                   const QString& PSelecao) {
    // With selection "N", PMarca is a list turned into an IN condition by MontaSQLIn, and the
    // user's restriction is not applied.
    if (PSelecao == QLatin1String("N"))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where ") +
               MontaSQLIn(QStringLiteral("MARCA"), PMarca, QStringLiteral("in"), 995, true) +
               QStringLiteral(" order by EMPRESA, REVENDA");
    // Otherwise PMarca is a single brand, quoted for the equality.
    const QString marca = rtl::QuotedStr(PMarca);
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where MARCA = ") + marca +
               QStringLiteral(" order by EMPRESA, REVENDA");
    // For a restricted user, the brand filter goes into the dealer join's own condition.
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") +
           JoinUsuarioMenu(QStringLiteral("GMU"), QStringLiteral(" and GR.MARCA = ") + marca) +
           CondicaoUsuarioMenu(QStringLiteral("GMU"), PMenu, PUsuario) +
           QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

// --- conditions and key lists -------------------------------------------------------------------------------

QString TdmFuncoesGerais::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                            const QString& PCampoRevenda, int Opcao, const QString& Separador) {
    // Calls the server class's static function directly, not through the dmFuncoesGeraisServer
    // instance.
    return TdmFuncoesGeraisServer::SQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao, Separador);
}

QString TdmFuncoesGerais::SQLChaveComposta(const QString& PLista, const QString& PCampos,
                                           const QString& SeparadorCampos, const QString& SeparadorRegistros,
                                           const QString& PFormato) {
    // MontaSQLChaveComposta takes its arguments in a different order from this method's: format,
    // record separator, then field separator.
    return MontaSQLChaveComposta(PLista, PCampos, PFormato, SeparadorRegistros, SeparadorCampos);
}

// For "'1;2','3;4'" with record separator ",", quotes on and field separator ";": p is 5, mid(1,6)
// gives "1;2','", which becomes "1<|>2','" then "1<|>2,", and the chop leaves "1<|>2". The rest
// "'3;4'" ends as "3<|>4".
QStringList TdmFuncoesGerais::SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros,
                                                bool aspasSimples, const QString& SeparadorCampos) {
    QStringList registros;
    QString texto = rtl::Trim(XStr);
    // Blank or all-space input gives an empty list, not one empty entry.
    if (texto.isEmpty()) return registros;
    auto campos = [&](QString registro) {
        if (!SeparadorCampos.isEmpty()) registro.replace(SeparadorCampos, kSeparadorChave);
        return registro;
    };
    qsizetype p;
    // An empty record separator keeps the whole text as one record.
    while (!SeparadorRegistros.isEmpty() && (p = texto.indexOf(SeparadorRegistros)) >= 0) {
        if (aspasSimples) {
            // From the second character, as long as the separator's position (from 1): the closing quote, the
            // separator and the next opening quote come along, and go again below.
            QString registro = campos(texto.mid(1, p + 1)).remove(QLatin1Char('\''));
            registro.chop(SeparadorRegistros.size());
            registros << registro;
        } else {
            // Without quotes, a record is exactly the text before the separator, and field
            // separators inside it are already swapped.
            registros << campos(texto.left(p));
        }
        texto = texto.mid(p + SeparadorRegistros.size());
    }
    // The last record is always added, with its quotes stripped even when aspasSimples is false.
    registros << campos(texto).remove(QLatin1Char('\''));
    return registros;
}

// The reverse of SeparaCamposChave. ["1<|>2","3<|>4"] with ",", quotes and ";" gives
// "'1;2','3;4'"; an empty list gives an empty string.
QString TdmFuncoesGerais::AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros,
                                            bool entreAspas, const QString& separadorCampos) {
    QStringList registros;
    for (QString registro : XStrs) {
        registro.replace(kSeparadorChave, separadorCampos);
        registros << (entreAspas ? QLatin1Char('\'') + registro + QLatin1Char('\'') : registro);
    }
    return registros.join(separadorRegistros);
}

// Fields count from 1, and only a one-character separator splits the line; any other separator
// leaves the whole line as field 1. Dots are dropped: "a;1.234,5;b" with ";" and 2 gives "1234,5".
// A field past the last gives an empty string.
QString TdmFuncoesGerais::BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo) {
    QString valor;
    int campo = 1;
    for (const QChar c : LinhaArq) {
        if (Separador.size() == 1 && c == Separador[0])
            ++campo;
        else if (campo == Campo && c != QLatin1Char('.'))
            valor += c;
    }
    return valor;
}

bool TdmFuncoesGerais::ProcuraStringEmString(const QString& pCampo, const QString& pCaracter) {
    // pCaracter is searched as one whole substring. An empty pCaracter returns false with no
    // message.
    if (pCaracter.isEmpty() || !pCampo.contains(pCaracter)) return false;
    ui::Dialogs().messageDlg(QStringLiteral("Campo não pode conter o(s) caracter(es) [%1].").arg(pCaracter),
                             ui::MsgType::Warning, ui::mbOK);
    return true;
}

// --- record selection ---------------------------------------------------------------------------------------

bool TdmFuncoesGerais::SelecionaRegistros(const QString& SqlString, const QString& CampoChave,
                                          const QString& TituloJanela, const QString& ListaTitulos,
                                          QStringList& SeleStList) {
    // The key is read from the first query column.
    return SelecionaRegistros(SqlString, CampoChave, TituloJanela, ListaTitulos, 0, SeleStList);
}

// Pre-marks the rows whose key is in SeleStList. Only on confirmation is the list replaced by the
// keys of the marked rows. Returns whether the dialog was accepted.
bool TdmFuncoesGerais::SelecionaRegistros(const QString& SqlString, const QString& CampoChave,
                                          const QString& TituloJanela, const QString& ListaTitulos, int SeleIndex,
                                          QStringList& SeleStList) {
    TfrmBuscaUmRegistro form(QApplication::activeWindow());
    form.setWindowTitle(TituloJanela);
    form.SelecaoMultipla = true;

    // "title|width" items; a width that is not a number raises the conversion error.
    QStringList titulos;
    QList<int> larguras;
    const QString lista = rtl::Trim(ListaTitulos);
    if (!lista.isEmpty()) {
        for (const QString& item : lista.split(QLatin1Char(';'))) {
            const qsizetype barra = item.indexOf(QLatin1Char('|'));
            titulos << (barra < 0 ? item : item.left(barra));
            // At most five characters after the bar are read: "Nome|30" gives title "Nome" and
            // width 30. An item without a bar gets width 0, which keeps the default width.
            larguras << (barra < 0 ? 0 : rtl::StrToInt(item.mid(barra + 1, 5)));
        }
    }
    // The picker field names that make the key; two or more names form a compound key.
    const QStringList chaves = CampoChave.split(QLatin1Char(';'));

    // sdsAux is shared, so it is closed and its parameters cleared before it takes this SQL.
    sdsAux->Close();
    sdsAux->CommandText = SqlString;
    sdsAux->Params().Clear();
    sdsAux->Open();
    // Closes sdsAux on every way out of the method, exceptions included.
    struct TFechaAux {
        cnx::TSQLDataSetTarnek* ds;
        ~TFechaAux() { ds->Close(); }
    } fecha{sdsAux};

    const int colunas = sdsAux->FieldCount();
    for (int i = 0; i < colunas; ++i) {
        const TField* campo = sdsAux->Fields()[i];
        // Columns past the given titles take the field's display label and width 0. This keeps
        // both lists at least as long as the column count, which the width loop indexes.
        if (i >= titulos.size()) {
            titulos << campo->DisplayLabel();
            larguras << 0;
        }
        const bool texto = campo->DataType == ftString || campo->DataType == ftWideString;
        // A size is given only for text fields; every other type gets 0.
        form.CriaCampos(titulos[i], campo->DataType, texto ? campo->Size : 0, QString());
    }
    // The data set is created only after every field has been declared.
    form.CriaDataSet();
    for (int i = 0; i < colunas; ++i) {
        if (larguras[i] <= 0) continue;
        // Picker fields follow the selection mark; their grid columns follow the check column.
        form.cdsConsRegistro->Fields()[i + 1]->DisplayWidth = larguras[i];
        TcxGridDBColumn* coluna = form.cxgrdtvConsulta->Columns().value(i + 1);
        // The width is in pixels: characters times the average character width plus 12, so 30
        // characters at 7 px gives 222.
        if (coluna) coluna->Width = larguras[i] * form.cxgrdtvConsulta->fontMetrics().averageCharWidth() + 12;
    }
    form.cxgrdtvConsulta->ColumnsChanged();

    // Sorting is needed for the binary search below; the caller's list stays sorted even when the
    // dialog is cancelled.
    SeleStList.sort();
    TDataSet* picker = form.cdsConsRegistro;
    TField* marca = picker->FieldByName(QStringLiteral("Sel"));
    // Reads the key fields from the picker by name and joins them with kSeparadorChave, for
    // example "1<|>2".
    auto chaveDaLinha = [&] {
        QStringList valores;
        for (const QString& nome : chaves)
            valores << picker->FieldByName(nome)->AsString();
        return valores.join(kSeparadorChave);
    };
    for (sdsAux->First(); !sdsAux->Eof(); sdsAux->Next()) {
        picker->Append();
        for (int i = 0; i < colunas; ++i)
            picker->Fields()[i + 1]->SetValue(sdsAux->Fields()[i]->Value());
        // A single key is read from query column SeleIndex; a compound key is read from the picker
        // fields by name.
        const QString chave = chaves.size() < 2 ? sdsAux->Fields()[SeleIndex]->AsString() : chaveDaLinha();
        marca->SetAsBoolean(std::binary_search(SeleStList.cbegin(), SeleStList.cend(), chave));
        picker->Post();
    }
    // Orders the picker rows by the key fields.
    form.cdsConsRegistro->SetIndexFieldNames(CampoChave);
    picker->First();

    const bool confirmou = form.exec() == QDialog::Accepted;
    if (confirmou) {
        // Only on confirmation is the list replaced; on cancel the caller keeps its former, now
        // sorted, list.
        SeleStList.clear();
        for (picker->First(); !picker->Eof(); picker->Next())
            if (marca->AsBoolean()) SeleStList << chaveDaLinha();
    }
    // Runs on both the confirmed and the cancelled path.
    form.FinalizaSelecao();
    return confirmou;
}
