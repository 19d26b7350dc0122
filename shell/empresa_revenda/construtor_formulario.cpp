#include "shell/empresa_revenda/construtor_formulario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/botao_quebra.h"
#include "components/calculadora.h"
#include "components/db_check_box.h"
#include "components/db_controles.h"
#include "components/db_date_picker.h"
#include "components/db_edit_numero.h"
#include "components/edit_sel_registro.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace empresa_revenda {

namespace {

QString Pai(const QString& caminho) {
    const int i = caminho.lastIndexOf(QLatin1Char('>'));
    return i < 0 ? QString() : caminho.left(i);
}

QString Titulo(const QString& caminho) {
    return caminho.mid(caminho.lastIndexOf(QLatin1Char('>')) + 1);
}

// The edit mask of a numeric box that takes tamanho characters (two decimals); without a length, amounts.
QString Mascara(int tamanho) {
    if (tamanho <= 0) return QStringLiteral("###,###,##0.00");
    return QString(qMax(0, tamanho - 4), QLatin1Char('#')) + QStringLiteral("0.00");
}

QFormLayout* Formulario(QWidget* w) {
    return static_cast<QFormLayout*>(w->layout());
}

// A group title wider than this goes over lines of its own inside the group, so that it never makes its page
// wider than the window.
constexpr int kLarguraTitulo = 280;

// Gives a group box its title: on its frame when it is short, else (the frame's title left empty) as a label
// of wrapping lines at the top of the group, named "lblTitulo" + the group's name.
void DaTitulo(QGroupBox* grupo, const QString& titulo) {
    QFont negrito = grupo->font();
    negrito.setBold(true);
    if (QFontMetrics(negrito).horizontalAdvance(titulo) <= kLarguraTitulo) {
        grupo->setTitle(titulo);
        return;
    }
    auto* rotulo = new QLabel(titulo, grupo);
    rotulo->setObjectName(QStringLiteral("lblTitulo") + grupo->objectName());
    rotulo->setWordWrap(true);
    rotulo->setFont(negrito);
    grupo->setToolTip(titulo);
    if (auto* formulario = qobject_cast<QFormLayout*>(grupo->layout()))
        formulario->insertRow(0, rotulo);
    else if (auto* caixa = qobject_cast<QBoxLayout*>(grupo->layout()))
        caixa->insertWidget(0, rotulo);
}

}  // namespace

TConstrutorFormulario::TConstrutorFormulario(std::function<TDataSource*(TFonte)> fonte,
                                             QHash<QString, TDataSource*> listas)
    : fonte_(std::move(fonte)), listas_(std::move(listas)) {}

QString TConstrutorFormulario::NomeCaixa(const QString& coluna, int ocorrencia) {
    return QLatin1String(kPrefixoCaixa) + coluna +
           (ocorrencia > 1 ? QLatin1Char('_') + QString::number(ocorrencia) : QString());
}

QTabWidget* TConstrutorFormulario::CriaPaginas(QWidget* pai, const QString& nome, const QStringList& caminhos) {
    auto* raiz = new QTabWidget(pai);
    raiz->setObjectName(nome);
    subPaginas_.insert(QString(), raiz);
    for (const QString& caminho : caminhos) {
        const QString acima = Pai(caminho);
        QTabWidget* controle = subPaginas_.value(acima);
        if (!controle) {
            // The first child of a page: its page control goes below the page's boxes.
            QWidget* paginaPai = paginas_.value(acima);
            if (!paginaPai) throw rtl::Exception(QStringLiteral("Página sem a página acima: ") + caminho);
            controle = new QTabWidget(paginaPai);
            controle->setObjectName(nome + QLatin1Char('_') + QString::number(caminhos.indexOf(acima)));
            static_cast<QVBoxLayout*>(paginaPai->layout())->addWidget(controle, 1);
            // The page's own boxes above take no more height than they need; its pages take the rest.
            rolagens_.value(acima)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            subPaginas_.insert(acima, controle);
        }
        auto* pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("pag") + QString::number(caminhos.indexOf(caminho)));
        auto* l = new QVBoxLayout(pagina);
        auto* rolagem = new QScrollArea(pagina);
        rolagens_.insert(caminho, rolagem);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* conteudo = new QWidget;
        auto* lc = new QVBoxLayout(conteudo);
        lc->addStretch();
        rolagem->setWidget(conteudo);
        l->addWidget(rolagem);
        controle->addTab(pagina, Titulo(caminho));
        paginas_.insert(caminho, pagina);
        conteudo_.insert(caminho, conteudo);
    }
    return raiz;
}

// The form layout a row's box goes into: its group's, or the page's open block of loose boxes.
QWidget* TConstrutorFormulario::Area(const TCampo& c) {
    QWidget* conteudo = conteudo_.value(c.Pagina);
    if (!conteudo) throw rtl::Exception(QStringLiteral("Página desconhecida: ") + c.Pagina);
    auto* lc = static_cast<QVBoxLayout*>(conteudo->layout());
    const auto novo = [&](QWidget* w) {
        lc->insertWidget(lc->count() - 1, w);  // before the closing stretch
        // A row whose label and box do not fit side by side puts its box under its label.
        (new QFormLayout(w))->setRowWrapPolicy(QFormLayout::WrapLongRows);
        return w;
    };
    if (c.Grupo.isEmpty()) {
        QWidget*& bloco = blocoSolto_[c.Pagina];
        if (!bloco) bloco = novo(new QWidget(conteudo));
        return bloco;
    }
    blocoSolto_.remove(c.Pagina);  // boxes after a group start a new block
    QGroupBox*& grupo = grupos_[c.Pagina + QLatin1Char('|') + c.Grupo];
    if (!grupo) {
        grupo = new QGroupBox(conteudo);
        grupo->setObjectName(QStringLiteral("grp") + QString::number(grupos_.size()));
        novo(grupo);
        DaTitulo(grupo, c.Grupo);
    }
    return grupo;
}

void TConstrutorFormulario::CriaCaixas(const QList<TCampo>& campos) {
    QHash<QString, int> ocorrencias;
    for (const TCampo& c : campos) {
        QWidget* area = Area(c);
        const QString chave = c.Coluna.isEmpty() ? c.Nome : c.Coluna;
        const int n = ++ocorrencias[chave];
        const QString sufixo = n > 1 ? QLatin1Char('_') + QString::number(n) : QString();
        const QString nome = c.Coluna.isEmpty() ? c.Nome : NomeCaixa(c.Coluna, n);
        QWidget* caixa = CriaCaixa(c, area, nome);
        const bool propriaLegenda = c.Tipo == TTipoCaixa::Marca || c.Tipo == TTipoCaixa::Opcoes;
        QLabel* rotulo = nullptr;
        if (!propriaLegenda && !c.Rotulo.isEmpty()) {
            rotulo = new TRotuloQuebra(c.Rotulo, area);
            rotulo->setObjectName(QStringLiteral("lbl") + chave + sufixo);
        }
        // A lookup shows its code edit with the combo box beside it; a selection box its button.
        QWidget* linha = caixa;
        if (c.Tipo == TTipoCaixa::Lista || c.Tipo == TTipoCaixa::Botao || !c.Nota.isEmpty()) {
            linha = new QWidget(area);
            auto* h = new QHBoxLayout(linha);
            h->setContentsMargins(0, 0, 0, 0);
            caixa->setParent(linha);
            h->addWidget(caixa);
            if (c.Tipo == TTipoCaixa::Lista) {
                caixa->setMaximumWidth(90);
                auto* lista = new TDBLookupComboBox(linha);
                // As narrow as a few characters when room is short: a long entry is cut, not the page widened.
                lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                lista->setMinimumContentsLength(12);
                lista->setObjectName(QStringLiteral("lkp") + chave + sufixo);
                lista->KeyField = c.ChaveLista;
                lista->ListField = c.MostraLista;
                lista->SetListSource(listas_.value(c.Lista));
                lista->SetDataSource(fonte_(c.Fonte));
                lista->SetDataField(c.Coluna);
                h->addWidget(lista, 1);
            } else if (c.Tipo == TTipoCaixa::Botao) {
                auto* botao = new QPushButton(QStringLiteral("..."), linha);
                botao->setObjectName(QStringLiteral("btn") + chave + sufixo);
                botao->setMaximumWidth(30);
                h->addWidget(botao);
            }
            if (!c.Nota.isEmpty()) {
                auto* nota = new QLabel(c.Nota, linha);
                nota->setObjectName(QStringLiteral("lblNota") + chave + sufixo);
                nota->setWordWrap(true);
                h->addWidget(nota, 1);
            }
        }
        if (rotulo)
            Formulario(area)->addRow(rotulo, linha);
        else
            Formulario(area)->addRow(linha);
        if (c.Oculta) {
            linha->hide();
            if (rotulo) rotulo->hide();
        }
        if (!c.Coluna.isEmpty()) caixas_[c.Coluna].append(caixa);
        campoDe_.insert(caixa, &c);
    }
}

QWidget* TConstrutorFormulario::CriaCaixa(const TCampo& c, QWidget* pai, const QString& nome) {
    TDataSource* fonte = c.Coluna.isEmpty() ? nullptr : fonte_(c.Fonte);
    QWidget* caixa = nullptr;
    switch (c.Tipo) {
    case TTipoCaixa::Texto:
    case TTipoCaixa::Lista:
    case TTipoCaixa::Botao: {
        if (!fonte) {
            auto* e = new QLineEdit(pai);
            if (c.Tamanho > 0) e->setMaxLength(c.Tamanho);
            caixa = e;
            break;
        }
        auto* e = new TDBEdit(pai);
        e->SetMaxLength(c.Tamanho);
        e->setReadOnly(c.SoLeitura);
        e->SetDataSource(fonte);
        e->SetDataField(c.Coluna);
        caixa = e;
        break;
    }
    case TTipoCaixa::Marca: {
        if (!fonte) {
            caixa = new TCheckBoxQuebra(c.Rotulo, pai);
            break;
        }
        auto* m = new TDBCheckBox(pai);
        m->ValueChecked = QStringLiteral("S");
        m->ValueUnchecked = QStringLiteral("N");
        m->SetAllowGrayed(false);  // an empty column shows unticked
        m->setText(c.Rotulo);
        m->SetDataSource(fonte);
        m->SetDataField(c.Coluna);
        caixa = m;
        break;
    }
    case TTipoCaixa::Opcoes: {
        auto* g = new TDBRadioGroup(pai);
        g->setObjectName(nome);
        DaTitulo(g, c.Rotulo);
        g->SetItems(c.Textos, c.Codigos);
        g->SetDataSource(fonte);
        g->SetDataField(c.Coluna);
        caixa = g;
        break;
    }
    case TTipoCaixa::Memo: {
        auto* m = new TDBMemo(pai);
        m->MaxLength = c.Tamanho;
        m->setMaximumHeight(90);
        m->SetDataSource(fonte);
        m->SetDataField(c.Coluna);
        caixa = m;
        break;
    }
    case TTipoCaixa::Imagem: {
        auto* i = new TDBImage(pai);
        i->SetDataSource(fonte);
        i->SetDataField(c.Coluna);
        caixa = i;
        break;
    }
    case TTipoCaixa::Numero: {
        auto* n = new TDBEditNumero(pai);
        n->SetMascaraEdicao(Mascara(c.Tamanho));
        n->SetDataSource(fonte);
        n->SetDataField(c.Coluna);
        caixa = n;
        break;
    }
    case TTipoCaixa::Data:
    case TTipoCaixa::Hora: {
        auto* d = new TDBDatePicker(pai);
        if (c.Tipo == TTipoCaixa::Hora) {
            d->SetKind(dtkTime);
            d->SetTimeFormat(hhmm);
        }
        d->SetDataSource(fonte);
        d->SetDataField(c.Coluna);
        caixa = d;
        break;
    }
    case TTipoCaixa::Chave: {
        auto* k = new TDBEditSelRegistro(pai);
        k->SetDataSource(fonte);
        k->SetDataField(c.Coluna);
        caixa = k;
        break;
    }
    case TTipoCaixa::Escala: {
        auto* s = new TDBTrackBar(Qt::Vertical, pai);
        s->setRange(0, 2);
        s->setInvertedAppearance(true);
        s->setMinimumHeight(70);
        s->SetDataSource(fonte);
        s->SetDataField(c.Coluna);
        caixa = s;
        break;
    }
    case TTipoCaixa::Senha: {
        // Never bound: the form shows the deciphered value and writes the enciphered one.
        auto* e = new QLineEdit(pai);
        e->setEchoMode(QLineEdit::Password);
        if (c.Tamanho > 0) e->setMaxLength(c.Tamanho);
        caixa = e;
        break;
    }
    }
    caixa->setObjectName(nome);
    return caixa;
}

}  // namespace empresa_revenda
