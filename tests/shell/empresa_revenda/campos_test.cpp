// The field table walked box by box: each box shows the stored value, takes a typed one and the database
// holds it after the post; a column on two pages is edited by both of its boxes.

#include <QSet>
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPlainTextEdit>
#include <QSlider>

#include "components/calculadora.h"
#include "components/db_date_picker.h"
#include "components/db_edit_numero.h"
#include "components/edit_sel_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/date_time.h"
#include "tests/shell/empresa_revenda/empresa_revenda_fixture.h"

using namespace empresa_revenda;

namespace {

// A noisy picture, so its file is larger than the change log keeps of a value.
QByteArray Png(int lado, QColor cor) {
    // The image is lado by lado pixels, filled with cor, then marked by one varied pixel per
    // column.
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(cor);
    // Column i gets one pixel at row (i * 7) mod lado, with a colour taken from i. For lado 40,
    // column 6 lands on row 2. The varied pixels keep the PNG from compressing to a tiny file, so
    // larger sides give larger byte arrays.
    for (int i = 0; i < lado; ++i) img.setPixel(i, (i * 7) % lado, qRgb(i * 5 % 256, i * 11 % 256, i * 3 % 256));
    QByteArray b;
    // The QBuffer writes straight into b, so b holds the encoded PNG. ConfereBanco compares those
    // bytes with the column.
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// The two rows of each lookup list: key and shown text.
struct TListaTeste {
    // Index 0 is the key stored before the form opens; Digita swaps to the other index, so each
    // pass types a different key from the one shown.
    QString Chave[2], Texto[2];
};
const QHash<QString, TListaTeste>& Listas() {
    // Built once on first use and keyed by the lookup data set name that a row carries in c.Lista.
    static const QHash<QString, TListaTeste> l{
        {"dsMarca", {{"FIAT", "VW"}, {"FIAT AUTOMOVEIS", "VOLKSWAGEN"}}},
        {"dsEstado", {{"RS", "SC"}, {"RIO GRANDE DO SUL", "SANTA CATARINA"}}},
        {"dsTipoVia", {{"RUA", "AVENIDA"}, {"RUA", "AVENIDA LARGA"}}},
        {"dsRevendaCon", {{"1", "2"}, {"MATRIZ", "FILIAL"}}},
        {"dsObservacaoPadrao", {{"1", "2"}, {"OBS UM", "OBS DOIS"}}},
        {"dsUsuarioCon", {{"1", "2"}, {"ANA", "BRUNO"}}},
        {"dsCodFiscalOperacao", {{"5102", "6102"}, {"VENDA", "VENDA FORA"}}},
        {"dsFormularios", {{"101", "102"}, {"NOTA PECAS", "NOTA SERV"}}},
        {"dsCodigoTributacao", {{"1", "2"}, {"TRIBUTADO", "ISENTO"}}},
        {"dsWebServices", {{"RS", "AN"}, {"SEFAZ RS", "SEFAZ VIRTUAL"}}},
    };
    return l;
}

// True for the three integer field types. Digita then types digits instead of letters and expects
// a number back.
bool Inteira(const dal::TField* f) {
    return f->DataType == dal::ftInteger || f->DataType == dal::ftSmallint || f->DataType == dal::ftLargeint;
}

class CamposTest : public EmpresaRevendaFixture {
protected:
    // Every source other than TFonte::Empresa maps to the dealer data set.
    dal::TDataSet* DataSet(const TCampo& c) { return c.Fonte == TFonte::Empresa ? geral->cdsEmpresa : geral->cdsRevenda; }
    // Reads the column straight from the database through the auxiliary data set, not through the
    // form's data sets, so it sees only posted values. The data set is closed first so CommandText
    // can be replaced, and closed again afterwards.
    QVariant Banco(const TCampo& c) {
        const QString tabela = c.Fonte == TFonte::Empresa ? "GER_EMPRESA" : "GER_REVENDA";
        // The company row is found by EMPRESA alone and the dealer row by both keys; either way it
        // is the row with key 1.
        const QString onde = c.Fonte == TFonte::Empresa ? "EMPRESA = 1" : "EMPRESA = 1 and REVENDA = 1";
        dal::TClientDataSet* ds = geral->cdsAux;
        ds->Close();
        ds->CommandText = QStringLiteral("select %1 from %2 where %3").arg(c.Coluna, tabela, onde);
        ds->Open();
        QVariant v = ds->FieldByName(c.Coluna)->Value();
        ds->Close();
        return v;
    }
    int Limite(const TCampo& c, const dal::TField* f) {
        // An explicit c.Tamanho wins. Otherwise string fields use the field's Size and every other
        // type gives 0, meaning no length to check. Example: Tamanho 0 on a string field of Size 8
        // gives 8.
        return c.Tamanho > 0 ? c.Tamanho : f->DataType == dal::ftString ? f->Size : 0;
    }

    // The value stored before the form opens, per row.
    QVariant Armazenado(const TCampo& c, const dal::TField* f) {
        // Each box type gets a starting value that differs from what Digita types in both passes,
        // so every box visibly changes.
        switch (c.Tipo) {
        case TTipoCaixa::Marca: return "S";
        case TTipoCaixa::Opcoes: return c.Codigos.first();
        case TTipoCaixa::Lista: return Listas()[c.Lista].Chave[0];
        case TTipoCaixa::Memo: return "Linha";
        case TTipoCaixa::Imagem: return Png(40, Qt::red);
        case TTipoCaixa::Numero: return 12.5;
        case TTipoCaixa::Data: return rtl::EncodeDate(2024, 3, 5);
        case TTipoCaixa::Hora: return rtl::EncodeTime(8, 30, 0, 0);
        case TTipoCaixa::Chave:
        // Key and scale boxes start at 1, so the typed "2" and one Up key (1 to 2) both change the
        // value.
        case TTipoCaixa::Escala: return 1;
        // Stored encrypted through Cript; ConfereMostra expects the box to show the DeCript of it.
        case TTipoCaixa::Senha: return Cript("abc");
        default:
            // Kept: the key, the tax number (checked on post) and the name the dealer lists show.
            if (c.Coluna == "REVENDA" || c.Coluna == "EMPRESA" || c.Coluna == "CNPJ" || c.Coluna == "NOME_FANTASIA")
                return f->Value();
            // Integer columns start at 12. Text columns start at "ab" cut to the limit, so a limit
            // of 1 stores "a".
            if (Inteira(f)) return 12;
            return QString("ab").left(Limite(c, f));
        }
    }

    // The box shows the value the database holds.
    void ConfereMostra(const TCampo& c, QWidget* caixa, const QVariant& v) {
        SCOPED_TRACE(c.Coluna.toStdString() + " on " + c.Pagina.toStdString());
        switch (c.Tipo) {
        case TTipoCaixa::Marca:
            // The box must be checked exactly when the stored value is "S"; any other value means
            // unchecked.
            EXPECT_EQ(static_cast<QAbstractButton*>(caixa)->isChecked(), v.toString() == "S");
            break;
        case TTipoCaixa::Opcoes: {
            auto* g = static_cast<TDBRadioGroup*>(caixa);
            // ASSERT ends this void helper when no button matches the code, before the next line
            // dereferences it.
            ASSERT_TRUE(g->Botao(v.toString()));
            EXPECT_TRUE(g->Botao(v.toString())->isChecked());
            break;
        }
        case TTipoCaixa::Lista: {
            const TListaTeste& l = Listas()[c.Lista];
            // Any value other than the first key is taken as the second row.
            const int i = v.toString() == l.Chave[0] ? 0 : 1;
            EXPECT_EQ(static_cast<QLineEdit*>(caixa)->text(), l.Chave[i]);
            // The lookup combo is found by name: the two-letter prefix is dropped and "lkp" is put
            // in front, so dbMARCA pairs with lkpMARCA.
            auto* lkp = form->findChild<QComboBox*>("lkp" + caixa->objectName().mid(2));
            ASSERT_TRUE(lkp);
            EXPECT_EQ(lkp->currentText(), l.Texto[i]);
            break;
        }
        case TTipoCaixa::Memo: EXPECT_EQ(static_cast<QPlainTextEdit*>(caixa)->toPlainText(), v.toString()); break;
        // Only checks that some picture was loaded, not its bytes; ConfereBanco compares the
        // bytes.
        case TTipoCaixa::Imagem: EXPECT_FALSE(static_cast<TDBImage*>(caixa)->Imagem().isNull()); break;
        case TTipoCaixa::Numero:
            // Numbers show two decimals with a comma: 12.5 must appear as "12,50".
            EXPECT_EQ(static_cast<QLineEdit*>(caixa)->text(),
                      QString::number(v.toDouble(), 'f', 2).replace('.', ','));
            break;
        case TTipoCaixa::Data:
            // The date picker's edit shows dd/MM/yyyy, so the stored date becomes "05/03/2024";
            // the hour box below shows hh:mm, as "08:30".
            EXPECT_EQ(static_cast<TDBDatePicker*>(caixa)->FEdit->text(), v.toDateTime().toString("dd/MM/yyyy"));
            break;
        case TTipoCaixa::Hora:
            EXPECT_EQ(static_cast<TDBDatePicker*>(caixa)->FEdit->text(), v.toDateTime().toString("hh:mm"));
            break;
        case TTipoCaixa::Chave: EXPECT_EQ(static_cast<TEditSelRegistro*>(caixa)->EditCampo->text(), v.toString()); break;
        case TTipoCaixa::Escala: EXPECT_EQ(static_cast<QSlider*>(caixa)->value(), v.toInt()); break;
        case TTipoCaixa::Senha: EXPECT_EQ(static_cast<QLineEdit*>(caixa)->text(), DeCript(v.toString())); break;
        default: EXPECT_EQ(static_cast<QLineEdit*>(caixa)->text(), v.toString());
        }
    }

    // Types (or clicks) a value other than the one shown; gives what the database must hold afterwards
    // (an invalid QVariant: the box takes nothing, as a read-only one).
    QVariant Digita(const TCampo& c, QWidget* caixa, const QVariant& atual, const dal::TField* f, int passo) {
        SCOPED_TRACE(c.Coluna.toStdString() + " on " + c.Pagina.toStdString());
        switch (c.Tipo) {
        case TTipoCaixa::Marca: {
            auto* b = static_cast<QAbstractButton*>(caixa);
            // A click toggles the box, so the expected value flips; anything other than "S" is
            // expected to become "S".
            b->click();
            return atual.toString() == "S" ? "N" : "S";
        }
        case TTipoCaixa::Opcoes: {
            // Picks the last code unless the last one is already stored, in which case it picks
            // the first.
            const QString novo = atual.toString() == c.Codigos.last() ? c.Codigos.first() : c.Codigos.last();
            static_cast<TDBRadioGroup*>(caixa)->Botao(novo)->click();
            return novo;
        }
        case TTipoCaixa::Lista: {
            const TListaTeste& l = Listas()[c.Lista];
            const QString novo = atual.toString() == l.Chave[0] ? l.Chave[1] : l.Chave[0];
            DigitaNa(caixa, novo);
            // Return ends the typing so the box commits the code.
            QTest::keyClick(caixa, Qt::Key_Return);
            return novo;
        }
        case TTipoCaixa::Memo: {
            // Each pass types different text, so pass 2 overwrites what pass 1 posted.
            const QString novo = passo == 1 ? "Memo novo" : "Memo outro";
            DigitaNa(caixa, novo);
            return novo;
        }
        case TTipoCaixa::Imagem: {
            // Sides 50 and 60 differ from the stored 40 pixel red picture and from each other, so
            // each pass writes new bytes.
            const QByteArray novo = Png(passo == 1 ? 50 : 60, Qt::blue);
            static_cast<TDBImage*>(caixa)->CarregaImagem(novo);
            return novo;
        }
        case TTipoCaixa::Numero: DigitaNa(caixa, passo == 1 ? "7,25" : "3,5"); return passo == 1 ? 7.25 : 3.5;
        case TTipoCaixa::Data: {
            auto* d = static_cast<TDBDatePicker*>(caixa);
            // Focus, then select all, so the digits "10042024" replace the shown date and become
            // 10/04/2024. ConfereBanco compares only the date part.
            d->SetFocus();
            d->FEdit->selectAll();
            QTest::keyClicks(d->FEdit, "10042024");
            return QDateTime(QDate(2024, 4, 10), QTime(0, 0));
        }
        case TTipoCaixa::Hora: {
            auto* d = static_cast<TDBDatePicker*>(caixa);
            d->SetFocus();
            d->FEdit->selectAll();
            // "1745" typed over the selection becomes 17:45; only the time part is compared.
            QTest::keyClicks(d->FEdit, "1745");
            return QTime(17, 45);
        }
        case TTipoCaixa::Chave: {
            auto* k = static_cast<TEditSelRegistro*>(caixa);
            DigitaNa(k->EditCampo, "2");
            return 2;
        }
        case TTipoCaixa::Escala: {
            caixa->setFocus();
            // One Up key on the focused slider is expected to raise it by one, e.g. 1 to 2.
            QTest::keyClick(caixa, Qt::Key_Up);
            return atual.toInt() + 1;
        }
        case TTipoCaixa::Senha: {
            const QString novo = passo == 1 ? "nova" : "outra";
            DigitaNa(caixa, novo);
            return novo;
        }
        default: {
            auto* e = static_cast<QLineEdit*>(caixa);
            // A read-only edit returns an invalid QVariant, so Passo records no expectation for
            // it.
            if (e->isReadOnly()) return {};
            if (c.Coluna == "REVENDA") return {};  // the key is kept: the rows below look the dealer up by it
            // The CNPJ box must allow 18 characters, while 14 digits are typed. The column is
            // expected to hold the digits as typed.
            if (c.Coluna == "CNPJ") {
                EXPECT_EQ(e->maxLength(), 18);
                DigitaNa(e, "11222333000343");
                QTest::keyClick(e, Qt::Key_Return);
                return "11222333000343";
            }
            const int limite = Limite(c, f);
            // Integer columns get digits and others get letters, with a different character per
            // pass so pass 2 changes pass 1's value.
            const QChar ch = Inteira(f) ? QChar(passo == 1 ? '9' : '8') : QChar(passo == 1 ? 'Z' : 'Y');
            // For a limit from 1 to 20, one character more than the limit is typed, to prove the
            // box cuts it: a limit of 8 types 9 characters and expects 8. A limit of 0 or above 20
            // types 4 characters; above 20, only the box's maxLength is checked against the limit.
            QString texto = limite > 0 && limite <= 20 ? QString(limite + 1, ch) : QString(4, ch);
            DigitaNa(e, texto);
            QTest::keyClick(e, Qt::Key_Return);
            if (limite > 0 && limite <= 20) texto.truncate(limite);
            if (limite > 20) EXPECT_EQ(e->maxLength(), limite);
            // Integer columns are expected as numbers, so "99" becomes 99.
            return Inteira(f) ? QVariant(texto.toInt()) : QVariant(texto);
        }
        }
    }
    // Forwards to the fixture's typing helper, which this class's own Digita hides.
    void DigitaNa(QWidget* w, const QString& texto) { EmpresaRevendaFixture::Digita(w, texto); }

    void ConfereBanco(const TCampo& c, const QVariant& esperado) {
        SCOPED_TRACE(c.Coluna.toStdString() + " on " + c.Pagina.toStdString());
        const QVariant v = Banco(c);
        // Each type is compared in its own way: the password after DeCript, the image by bytes,
        // numbers within double tolerance, dates by date, hours by time, and everything else as
        // strings.
        switch (c.Tipo) {
        case TTipoCaixa::Senha: EXPECT_EQ(DeCript(v.toString()), esperado.toString()); break;
        case TTipoCaixa::Imagem: EXPECT_EQ(v.toByteArray(), esperado.toByteArray()); break;
        case TTipoCaixa::Numero: EXPECT_DOUBLE_EQ(v.toDouble(), esperado.toDouble()); break;
        case TTipoCaixa::Data: EXPECT_EQ(v.toDateTime().date(), esperado.toDateTime().date()); break;
        case TTipoCaixa::Hora: EXPECT_EQ(v.toDateTime().time(), esperado.toTime()); break;
        default: EXPECT_EQ(v.toString(), esperado.toString());
        }
    }

    // Columns another box's rule writes, empties or disables (their rules have tests of their own).
    static bool DaRegra(const QString& coluna) {
        static const QSet<QString> colunas{
            "QTDE_DIAS_TROCA_SENHA", "QTDE_DIAS_AVISA_TROCA", "USUARIO_NOTIFICACAO_CGCCPF", "USUARIO_NOTIFICACAO_CFOP",
            "OBS_FRETE", "IMP_VLRBRUTO_NF_ISSRET", "VER_ORCAMENTO_DESPESA", "ZERAR_VALOR_DESCONTO_NFSE",
            "IMPRIME_NFSERVICOS_OUTROFORM", "PERGUNTA_SEPARA_PECSERV", "EMITIR_NFE_CONJUGADA", "DOWNLOAD_RAIZ_CNPJ",
            "ATIVA_DPEC_AUTOMATICO", "WS_RECEPCAO_DPEC_PRO", "WS_RECEPCAO_DPEC_HOM", "NFE_UF_CONTINGENCIA",
            "NFE_TIPO_SVC", "DIR_ARQUIVOS_TXT"};
        return colunas.contains(coluna);
    }

    // One pass over the boxes of one occurrence (1: a column's first box, 2: its second).
    void Passo(int passo) {
        // ocorrencias counts each column's rows in Campos() order. Pass 1 therefore handles each
        // column's first row and pass 2 its second; a column with a single row is skipped in pass
        // 2.
        QHash<QString, int> ocorrencias;
        QList<QPair<const TCampo*, QVariant>> esperados;
        for (const TCampo& c : Campos()) {
            if (c.Coluna.isEmpty() || ++ocorrencias[c.Coluna] != passo || DaRegra(c.Coluna)) continue;
            // value(passo - 1) gives null when the column has fewer boxes than the pass needs, and
            // the ASSERT below reports it.
            QWidget* caixa = form->Construtor().Caixas(c.Coluna).value(passo - 1);
            ASSERT_TRUE(caixa) << c.Coluna.toStdString();
            EXPECT_EQ(caixa->objectName(), TConstrutorFormulario::NomeCaixa(c.Coluna, passo));
            MostraPagina(c.Pagina);
            if (QWidget* foco = QApplication::focusWidget()) foco->clearFocus();  // numbers show formatted unfocused
            // Both calls read the database, so the box is checked against what is posted,
            // including what pass 1 wrote to a column's other box.
            ConfereMostra(c, caixa, Banco(c));
            // The field comes from the form's data set and gives Digita the type and size.
            const QVariant esperado = Digita(c, caixa, Banco(c), DataSet(c)->FieldByName(c.Coluna), passo);
            if (esperado.isValid()) esperados.append({&c, esperado});
        }
        // The posts run only after every box of the pass has been typed; then both data sets must
        // be back in browse and each recorded expectation is checked against the database.
        form->navRevenda->BtnClick(nbPost);
        form->navEmpresa->BtnClick(nbPost);
        EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
        EXPECT_EQ(geral->cdsEmpresa->State(), dal::dsBrowse);
        for (const auto& [c, esperado] : esperados) ConfereBanco(*c, esperado);
    }
};

TEST_F(CamposTest, EveryBoxShowsItsColumnTakesATypedValueAndTheDatabaseHoldsIt) {
    // The stored values, through the data sets the form edits.
    for (dal::TDataSet* ds : {static_cast<dal::TDataSet*>(geral->cdsEmpresa), static_cast<dal::TDataSet*>(geral->cdsRevenda)}) {
        // Each data set is opened if closed, moved to its first row and edited. Every column that
        // belongs to it is set to its Armazenado value, then one Post writes them all.
        if (!ds->Active()) ds->Open();
        ds->First();
        ds->Edit();
        for (const TCampo& c : Campos())
            if (!c.Coluna.isEmpty() && DataSet(c) == ds) {
                dal::TField* f = ds->FieldByName(c.Coluna);
                const QVariant v = Armazenado(c, f);
                // Date and hour values are encoded date-time numbers, so they go in through
                // SetAsDateTime instead of SetValue.
                if (c.Tipo == TTipoCaixa::Data || c.Tipo == TTipoCaixa::Hora)
                    f->SetAsDateTime(v.toDouble());
                else
                    f->SetValue(v);
            }
        ds->Post();
    }
    ASSERT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    aplicacao->SetHomologacao(true);  // no point-of-sale registration rows when "Utiliza PAF-ECF" turns on
    Abre();
    // Pass 2 runs after pass 1 has posted, so a column on two pages receives two different values,
    // one from each box.
    Passo(1);
    Passo(2);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(CamposTest, EveryColumnExistsAndNoColumnIsBoundTwiceOnOnePage) {
    // The key joins page, table and column, so a column may appear on two pages but not twice on
    // one page.
    QSet<QString> vistos;
    for (const TCampo& c : Campos()) {
        // A row without a column must still carry a name.
        if (c.Coluna.isEmpty()) {
            EXPECT_FALSE(c.Nome.isEmpty());
            continue;
        }
        const QString tabela = c.Fonte == TFonte::Empresa ? "GER_EMPRESA" : "GER_REVENDA";
        // Exactly one row in the database's column catalog must match the table and column.
        EXPECT_EQ(Inteiro(QString("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' and "
                                  "RDB$FIELD_NAME = '%2'")
                              .arg(tabela, c.Coluna)),
                  1)
            << c.Coluna.toStdString();
        const QString chave = c.Pagina + "|" + tabela + "|" + c.Coluna;
        EXPECT_FALSE(vistos.contains(chave)) << chave.toStdString();
        vistos.insert(chave);
    }
    // At least 300 rows must be in the table.
    EXPECT_GE(Campos().size(), 300);
}

TEST_F(CamposTest, BadInputIsRefusedByTheBoxAndNothingIsPosted) {
    Abre();
    // An integer column takes digits only.
    MostraPagina("&Propriedades");
    auto* cliente = Caixa<TDBEdit>("dbCLIENTE");
    // The letter is dropped from "12a3", leaving "123".
    DigitaNa(cliente, "12a3");
    EXPECT_EQ(cliente->text(), "123");
    // A longer text than the box takes loses the extra characters.
    MostraPagina("&Endereço");
    auto* cep = Caixa<TDBEdit>("dbCEP");
    // Ten digits go in but the box keeps only 8.
    DigitaNa(cep, "1234567890");
    EXPECT_EQ(cep->text(), "12345678");
    // The cancel drops both typed values: CEP stays empty and CLIENTE stays 10.
    geral->cdsRevenda->Cancel();
    EXPECT_EQ(Valor("CEP").toString(), "");
    EXPECT_EQ(Valor("CLIENTE").toString(), "10");
    // A lookup code with no row in its list shows no text and raises nothing.
    Sql("update GER_REVENDA set MARCA = 'XX' where EMPRESA = 1 and REVENDA = 1");
    // Refresh re-reads the row, so the form sees the code that was written past it.
    geral->cdsRevenda->Refresh();
    MostraPagina("&Propriedades");
    EXPECT_EQ(Caixa<QLineEdit>("dbMARCA")->text(), "XX");
    // No list row has the code "XX", so the combo shows no text; the edit still shows the code.
    EXPECT_EQ(Caixa<QComboBox>("lkpMARCA")->currentText(), "");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

}  // namespace
