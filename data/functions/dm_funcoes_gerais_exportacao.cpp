// Report export tools of the client module: the choice of the fields to export, the ";" text file of a report
// data set (with or without a detail per row), the cell table of a spreadsheet and the list of a report
// form's filter captions and values.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <optional>

#include "components/busca_dir_exp.h"
#include "components/frm_busca_um_registro.h"
#include "data/functions/agenda_controles.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/campos_dinamicos.h"
#include "platform/data/client_dataset.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/ansi_text.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// CRLF ends each line of the text file and also breaks the error message.
const QString kFimLinha = QStringLiteral("\r\n");
// Stored as the field choice when the choice dialog is cancelled, in place of a field list.
const QString kCancelou = QStringLiteral("Cancelou");

// A value as the text file holds it: without ";" (the separator), a line break inside it written as blanks
// so that a record stays on one line.
QString ValorTexto(const TField* campo) {
    QString texto = campo->AsString();
    // "a;b\r\nc" is written as "ab  c".
    texto.remove(QLatin1Char(';'));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}

// The fields of the data set whose names are in the chosen list, in field order.
QList<TField*> CamposEscolhidos(TDataSet* ds, const QString& escolha) {
    QList<TField*> campos;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (campos::EncontrouCampo(escolha, ds->Fields()[i]->FieldName)) campos << ds->Fields()[i];
    return campos;
}

// The file being written: put in place only when complete, so a failure leaves no cut file behind.
class TArquivoTexto {
public:
    // No file exists until Abre succeeds.
    explicit TArquivoTexto(const QString& nome) : nome_(nome) {}
    // False when the file cannot be written (an existing file that may not be changed included).
    bool Abre() {
        const QFileInfo info(nome_);
        // A folder, or an existing file that cannot be written, is refused before anything is
        // created; erro_ keeps the reason for Falha.
        if (info.isDir() || (info.exists() && !info.isWritable())) {
            erro_ = QStringLiteral("sem permissão de gravação");
            return false;
        }
        try {
            // Creating the pending file may throw; its message becomes the reason.
            arquivo_.emplace(nome_);
            return true;
        } catch (const rtl::Exception& e) {
            erro_ = e.Message;
            return false;
        }
    }
    // Each value is followed by ";", the last one included, then CRLF, so fields A and B give
    // "A;B;\r\n". With nomes set, the field names are written instead of the values.
    void Linha(const QList<TField*>& campos, bool nomes) {
        for (const TField* c : campos) {
            linha_ += nomes ? c->FieldName : ValorTexto(c);
            linha_ += QLatin1Char(';');
        }
        linha_ += kFimLinha;
        // The buffer is flushed once it reaches 262144 characters.
        if (linha_.size() >= 1 << 18) Descarrega();
    }
    // Writes what is left, then puts the file in place over any older one. Until then nothing is
    // at the target name.
    void Fecha() {
        Descarrega();
        Protegido([&] { arquivo_->publish(os::ExistingFile::Replace); });
    }
    [[noreturn]] void Falha() const {
        throw rtl::Exception(QString::fromUtf8("Erro de E/S no arquivo [%1]: %2").arg(nome_, erro_));
    }

private:
    void Descarrega() {
        // The text is converted through ansi_ before it is written, and the buffer is emptied
        // before the write.
        const QByteArray bytes = ansi_(linha_);
        linha_.clear();
        Protegido([&] { arquivo_->write(bytes); });
    }
    // Turns an rtl::Exception from write or publish into Falha's message, which carries the file
    // name.
    template <class F> void Protegido(F&& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            erro_ = e.Message;
            Falha();
        }
    }

    QString nome_;
    QString erro_;
    // Empty until Abre; Linha and Fecha rely on Abre having succeeded.
    std::optional<os::PendingFile> arquivo_;
    TAnsiText ansi_;
    QString linha_;
};

} // namespace

// --- field choice -------------------------------------------------------------------------------------------

void TdmFuncoesGerais::CriaDatasetCamposArquivo() {
    // Rebuilds the ORDEM/CAMPO list, with a unique primary index on ORDEM. SelecionaCamposArquivo
    // fills it and closes it afterwards.
    cdsCamposArquivo->Close();
    cdsCamposArquivo->FieldDefs().clear();
    cdsCamposArquivo->FieldDefs().Add(QStringLiteral("ORDEM"), ftInteger);
    cdsCamposArquivo->FieldDefs().Add(QStringLiteral("CAMPO"), ftString, 40);
    cdsCamposArquivo->IndexDefs().clear();
    cdsCamposArquivo->IndexDefs().append({QString(), QStringLiteral("ORDEM"), TIndexOptions(ixPrimary | ixUnique)});
    cdsCamposArquivo->SetIndexFieldNames(QStringLiteral("ORDEM"));
    cdsCamposArquivo->CreateDataSet();
    if (!cdsCamposArquivo->Active()) cdsCamposArquivo->Open();
}

// The chosen fields are kept as quoted names joined by commas, such as 'NOME','VALOR'. A cancelled
// dialog stores kCancelou instead.
void TdmFuncoesGerais::SelecionaCamposArquivo(TDataSet* dtsTabela, bool TabelaMaster, const QString& NomeTabela) {
    TfrmBuscaUmRegistro form(QApplication::activeWindow());
    form.setWindowTitle(QStringLiteral("Selecione os Campos ") + NomeTabela);
    form.SelecaoMultipla = true;
    form.CriaCampos(QStringLiteral("Ordem"), ftInteger, 0, QString());
    form.CriaCampos(QStringLiteral("Campo"), ftString, 70, QString());
    form.CriaIndice(QStringLiteral("Ordem")); // creates the form's data set

    // A reference, so the result goes into the master or the detail choice as asked.
    QString& escolha = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;

    for (int i = 0; i < dtsTabela->FieldCount(); ++i) {
        const TField* campo = dtsTabela->Fields()[i];
        // Fields marked "NAO MOSTRA", or whose names start with QUEBRA, are not offered.
        if (campo->ConstraintErrorMessage == QLatin1String("NAO MOSTRA") ||
            campo->FieldName.left(6) == QLatin1String("QUEBRA"))
            continue;
        cdsCamposArquivo->Insert();
        // ORDEM is the field's index in the table, so order follows the data set, with gaps where
        // fields were skipped.
        cdsCamposArquivo->FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(i);
        cdsCamposArquivo->FieldByName(QStringLiteral("CAMPO"))->SetAsString(campo->FieldName);
        cdsCamposArquivo->Post();
    }
    TDataSet* opcoes = form.cdsConsRegistro;
    for (cdsCamposArquivo->First(); !cdsCamposArquivo->Eof(); cdsCamposArquivo->Next()) {
        const QString nome = cdsCamposArquivo->FieldByName(QStringLiteral("CAMPO"))->AsString();
        opcoes->Append();
        opcoes->FieldByName(QStringLiteral("Ordem"))
            ->SetAsInteger(cdsCamposArquivo->FieldByName(QStringLiteral("ORDEM"))->AsInteger());
        opcoes->FieldByName(QStringLiteral("Campo"))->SetAsString(nome);
        // Fields already in the current choice start marked.
        opcoes->FieldByName(QStringLiteral("Sel"))->SetAsBoolean(campos::EncontrouCampo(escolha, nome));
        opcoes->Post();
    }
    cdsCamposArquivo->Close();
    opcoes->First();

    QString nova = kCancelou;
    if (form.exec() == ui::mrOk) {
        nova.clear();
        TField* marca = opcoes->FieldByName(QStringLiteral("SEL"));
        for (opcoes->First(); !opcoes->Eof(); opcoes->Next())
            if (marca->AsBoolean())
                nova += QLatin1Char(',') + rtl::QuotedStr(opcoes->FieldByName(QStringLiteral("Campo"))->AsString());
        // Drops the leading comma. With nothing marked, the choice is an empty string, not
        // kCancelou.
        nova.remove(0, 1);
    }
    form.FinalizaSelecao();
    escolha = nova;
}

// --- text export --------------------------------------------------------------------------------------------

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet* dtsTabelaMaster, bool TabelaDetalhe, TDataSet* dtsTabelaDetalhe,
                                           std::function<void()> FuncaoCarregaTabelaDetalhe) {
    // The detail loader is stored only when a detail is wanted; it stays in the member for later
    // calls.
    if (TabelaDetalhe) vGetFuncaoCarregaTabelaDetalhe = std::move(FuncaoCarregaTabelaDetalhe);
    EscreveTextoRelatorio(TVarianteTexto::MestreDetalhe, dtsTabelaMaster, TabelaDetalhe, dtsTabelaDetalhe, false);
}

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet* dtsTabelaMaster, bool TabelaDetalhe) {
    Q_UNUSED(TabelaDetalhe);
    // This variant writes to CaminhoeNomeArquivo when that is set.
    EscreveTextoRelatorio(TVarianteTexto::ArquivoChamador, dtsTabelaMaster, false, nullptr, false);
}

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet* dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo) {
    Q_UNUSED(TabelaDetalhe);
    // This variant asks for the name when PedeNomeArquivo is set, and shows a busy cursor while
    // writing.
    EscreveTextoRelatorio(TVarianteTexto::PedeArquivo, dtsTabelaMaster, false, nullptr, PedeNomeArquivo);
}

void TdmFuncoesGerais::EscreveTextoRelatorio(TVarianteTexto variante, TDataSet* mestre, bool comDetalhe,
                                             TDataSet* detalhe, bool pedeNome) {
    const QString pasta = Aplicacao->DirArquivosExportacao();
    // The folder is prefixed directly to the name, followed by the processing date without
    // slashes, the user number and ".txt".
    QString nome = pasta + rtl::DateToStr(Aplicacao->DataProcessamento()).remove(QLatin1Char('/')) +
                   QString::number(Aplicacao->Usuario()) + QStringLiteral(".txt");
    // The dialog appears when no export folder is set or the caller asked for it.
    bool pergunta = pasta.isEmpty() || pedeNome;
    // A caller's path wins and suppresses the dialog.
    if (variante == TVarianteTexto::ArquivoChamador && !CaminhoeNomeArquivo.trimmed().isEmpty()) {
        nome = CaminhoeNomeArquivo;
        pergunta = false;
    }
    if (pergunta) {
        TfrmBuscaDiretorioExportacao caixa(QApplication::activeWindow());
        // A cancelled dialog leaves the name empty, which leads to the warning below.
        nome = caixa.exec() == ui::mrOk ? caixa.edtArquivo->text() : QString();
    }
    if (nome.trimmed().isEmpty()) {
        ui::DefaultCursor();
        ExibeMensagem(QString::fromUtf8("Campo requerido não informado. [%1]")
                          .arg(QString::fromUtf8("Diretorio/Nome do arquivo de exportação")),
                      ui::MsgType::Warning, ui::mbOK);
        return;
    }

    std::optional<ui::BusyCursor> ampulheta;
    if (variante == TVarianteTexto::PedeArquivo) ampulheta.emplace();
    TArquivoTexto arquivo(nome);
    if (!arquivo.Abre()) {
        // For the other variants the open failure is thrown with its reason. The caller-file
        // variant shows the permission message and then aborts.
        if (variante != TVarianteTexto::ArquivoChamador) arquivo.Falha();
        ampulheta.reset();
        ui::DefaultCursor();
        ExibeMensagem(QString::fromUtf8("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário "
                                        "logado não tem permissão para efetuar gravações em : [%1]. ")
                              .arg(nome) +
                          kFimLinha + QStringLiteral(" Verifique a permissão e tente novamente."),
                      ui::MsgType::Error, ui::mbOK);
        rtl::Abort();
    }
    const QList<TField*> camposMestre = CamposEscolhidos(mestre, CamposTabelaMaster);
    // The header line of chosen master names comes first.
    arquivo.Linha(camposMestre, true);
    mestre->First();
    QList<TField*> camposDetalhe;
    if (comDetalhe) {
        // The detail is loaded once before its header, so that its fields can be resolved by name.
        if (vGetFuncaoCarregaTabelaDetalhe) vGetFuncaoCarregaTabelaDetalhe();
        camposDetalhe = CamposEscolhidos(detalhe, CamposTabelaDetalhe);
        arquivo.Linha(camposDetalhe, true);
    }
    for (; !mestre->Eof(); mestre->Next()) {
        arquivo.Linha(camposMestre, false);
        if (!comDetalhe) continue;
        if (vGetFuncaoCarregaTabelaDetalhe) vGetFuncaoCarregaTabelaDetalhe();
        // Details are read from wherever the loader leaves the detail set, up to Eof.
        for (; !detalhe->Eof(); detalhe->Next())
            arquivo.Linha(camposDetalhe, false);
    }
    // Only here does the file appear; an exception before this point leaves no file at the name.
    arquivo.Fecha();
    ampulheta.reset();
    ui::DefaultCursor();
    ExibeMensagem(QStringLiteral("Arquivo Texto [%1] gerado.").arg(nome), ui::MsgType::Information, ui::mbOK);
}

// --- spreadsheet cells --------------------------------------------------------------------------------------

void TdmFuncoesGerais::CriaDatasetPlanilhaExcel() {
    // Twelve fields with a unique key on WORKSHEET;CELULA, so each cell appears at most once per
    // sheet.
    cdsPlanilhaExcel->Close();
    cdsPlanilhaExcel->FieldDefs().clear();
    const struct {
        const char* nome;
        TFieldType tipo;
        int tamanho;
    } campos[] = {{"WORKSHEET", ftString, 100}, {"CELULA", ftString, 10},        {"VALOR", ftString, 500},
                  {"ALINHAMENTO", ftString, 3}, {"COR", ftInteger, 0},           {"NEGRITO", ftBoolean, 0},
                  {"NOME_FONTE", ftString, 50}, {"TAMANHO_FONTE", ftInteger, 0}, {"COR_FONTE", ftInteger, 0},
                  {"BORDA", ftBoolean, 0},      {"MERGE", ftBoolean, 0},         {"VERSAO_PLANILHA", ftString, 10}};
    for (const auto& c : campos)
        cdsPlanilhaExcel->FieldDefs().Add(QLatin1String(c.nome), c.tipo, c.tamanho);
    cdsPlanilhaExcel->IndexDefs().clear();
    cdsPlanilhaExcel->IndexDefs().append(
        {QStringLiteral("CHAVE"), QStringLiteral("WORKSHEET;CELULA"), TIndexOptions(ixPrimary | ixUnique)});
    cdsPlanilhaExcel->SetIndexName(QStringLiteral("CHAVE"));
    cdsPlanilhaExcel->CreateDataSet();
    if (!cdsPlanilhaExcel->Active()) cdsPlanilhaExcel->Open();
}

void TdmFuncoesGerais::GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula,
                                                 const QString& PValor, const QString& PAlinhamento, int PCor,
                                                 bool PNegrito, const QString& PNomeFonte, int PTamanhoFonte,
                                                 int PCorFonte, bool PBorda, bool PMerge,
                                                 const QString& PVersaoPlanilha) {
    cdsPlanilhaExcel->Insert();
    try {
        // The values must stay in the same order as the field table in CriaDatasetPlanilhaExcel,
        // because fields are set by position.
        const QVariant valores[] = {PWorkSheet, PCelula,       PValor,    PAlinhamento, PCor,   PNegrito,
                                    PNomeFonte, PTamanhoFonte, PCorFonte, PBorda,       PMerge, PVersaoPlanilha};
        for (int i = 0; i < 12; ++i)
            cdsPlanilhaExcel->Fields()[i]->SetValue(valores[i]);
        cdsPlanilhaExcel->Post();
    } catch (...) {
        // A failure while setting or posting cancels the insert and passes the exception on, so
        // the set is not left in insert state.
        cdsPlanilhaExcel->Cancel();
        throw;
    }
}

// --- filter captions and values -----------------------------------------------------------------------------

void TdmFuncoesGerais::AdicionaParametroRel(const QString& nome, const QString& valor) {
    cdsParametrosRel->Insert();
    cdsParametrosRel->FieldByName(QStringLiteral("NOME_CAMPO"))->SetAsString(nome);
    cdsParametrosRel->FieldByName(QStringLiteral("VALOR_CAMPO"))->SetAsString(valor);
    cdsParametrosRel->Post();
}

void TdmFuncoesGerais::ExportaFiltro(QWidget* PForm, QWidget* PPai) {
    Q_UNUSED(PForm); // the controls are the container's own children, walked in their order
    // The parameter list starts empty on each call.
    cdsParametrosRel->Close();
    cdsParametrosRel->CreateDataSet();
    if (!cdsParametrosRel->Active()) cdsParametrosRel->Open();
    ExportaFiltroDe(PPai);
}

void TdmFuncoesGerais::ExportaFiltroDe(QWidget* PPai) {
    using agenda::TTipoControle;
    const QString nenhum = QStringLiteral(": Nenhum item selecionado");
    // Rows are added in the order the controls come from agenda::Controles.
    for (QWidget* c : agenda::Controles(PPai)) {
        const TTipoControle tipo = agenda::TipoControle(c);
        // The caption comes from the HelpKeyword property. A control without a caption, or a
        // hidden one, adds nothing in the cases that test rotulado.
        const QString rotulo = c->property("HelpKeyword").toString();
        const bool rotulado = !rotulo.isEmpty() && !c->isHidden();
        switch (tipo) {
        case TTipoControle::Texto:
        case TTipoControle::LookupChave:
        case TTipoControle::LookupEdit: {
            const QString texto = agenda::TextoControle(c);
            // Text controls add a row only when their text is not empty.
            if (rotulado && !texto.isEmpty()) AdicionaParametroRel(rotulo, texto);
            break;
        }
        case TTipoControle::RadioGroup:
        case TTipoControle::ComboBox: {
            if (!rotulado) break;
            const int indice = agenda::IndiceControle(c);
            // The items come from the Items property. A combo replaces them with its own items; an
            // empty list is filled from the direct child radio buttons.
            QStringList itens = c->property("Items").toStringList();
            if (auto* combo = qobject_cast<QComboBox*>(c)) {
                // A combo with an empty current text adds nothing.
                if (combo->currentText().isEmpty()) break;
                itens.clear();
                for (int i = 0; i < combo->count(); ++i)
                    itens << combo->itemText(i);
            } else if (itens.isEmpty()) {
                for (QRadioButton* b : c->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                    itens << b->text();
            }
            // An index outside the items gives ": Nenhum item selecionado".
            AdicionaParametroRel(rotulo, indice >= 0 && indice < itens.size() ? itens.at(indice) : nenhum);
            break;
        }
        case TTipoControle::CheckBox:
            // Check boxes are written as "True" or "False".
            if (rotulado)
                AdicionaParametroRel(rotulo, qobject_cast<QCheckBox*>(c)->isChecked() ? QStringLiteral("True")
                                                                                      : QStringLiteral("False"));
            break;
        case TTipoControle::SpinEdit:
            if (rotulado) AdicionaParametroRel(rotulo, QString::number(qobject_cast<QSpinBox*>(c)->value()));
            break;
        case TTipoControle::DatePicker:
            if (rotulado) AdicionaParametroRel(rotulo, rtl::DateTimeToStr(agenda::DataControle(c)));
            break;
        case TTipoControle::ListBox:
            if (rotulado) {
                QString linhas;
                if (auto* lista = qobject_cast<QListWidget*>(c))
                    for (int i = 0; i < lista->count(); ++i)
                        linhas += lista->item(i)->text() + kFimLinha;
                AdicionaParametroRel(rotulo, linhas);
            }
            break;
        case TTipoControle::CheckListBox: {
            auto* lista = qobject_cast<QListWidget*>(c);
            // Here only visibility is checked, not the caption.
            if (!lista || c->isHidden()) break;
            // Read from the last item up: each further checked item adds the one held before it, so the
            // table reads the caption with the first checked item, then the others under a blank caption.
            QString retido;
            bool temRetido = false;
            // With items A, B and C and A and C checked, this adds " "=C, then caption=A. Without
            // a caption, only the blank-caption rows are added.
            for (int i = lista->count() - 1; i >= 0; --i) {
                if (lista->item(i)->checkState() != Qt::Checked) continue;
                if (temRetido) AdicionaParametroRel(QStringLiteral(" "), retido);
                retido = lista->item(i)->text();
                temRetido = true;
            }
            if (temRetido && !rotulo.isEmpty()) AdicionaParametroRel(rotulo, retido);
            break;
        }
        default:
            break;
        }
        // Containers are entered after their own case, so nested controls follow the container's
        // place in the order.
        if (tipo == TTipoControle::Container) ExportaFiltroDe(c);
    }
}
