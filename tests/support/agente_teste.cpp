// A test agent loaded into a program under test with LD_PRELOAD: when the environment variable
// PELMAR_AGENTE_TESTE names a local socket, the agent connects to it as the application object is created and
// answers the test's commands, so a test drives the real program's windows (offscreen or on a display) as a
// user would: it clicks buttons and menu entries, types into edits, and asks which windows are open.
//
// One command per line, fields separated by a tab; one answer per command: "ok" (with fields of its own after
// a tab) or "erro" and the reason. A <nome> may be "outer/inner": a widget inside another one (or an unnamed
// button of it, by its text).
//   janelas                 the visible windows: top-level windows and the windows inside MDI areas, by name
//   menus                   the entries of the menu bars of the visible windows, by name
//   espera <nome> [texto]   answers once a visible widget of that name exists (and shows that text)
//   texto <nome>            the text of a visible label, edit or button
//   titulo <nome>           the title of a visible window
//   escreve <nome> <texto>  selects the edit's text and types the new one, key by key (a window: its focused edit)
//   clica <nome>            a button is clicked, a menu entry with a submenu opens it, any other entry is
//                           triggered; the answer comes first, so a modal window the click opens does not hold it.
//                           A menu entry without a name is found by its text (without its "&")
//   arrasta <nome> <de> <para>  drags, with the mouse, the column header at visual position <de> of a visible
//                           table (or header) to visual position <para>, as a user rearranging the columns
//   aba <texto>             brings the page of that caption (without its "&") to the front in the tab controls
//                           of the visible windows (a page inside another page shows once its outer page does);
//                           "outer>inner" brings an outer page forward, then the inner page among the tab
//                           controls inside it (where captions repeat in several controls)
//   linhas <nome>           the texts of the first column of a visible list (under its root), one field per row
//   colunas <nome> <linha>  the texts of every column of a row (from 0, under the root) of a visible list
//   ativo <nome>            "S" when the visible widget is enabled, else "N"
//   roda <nome>             the mouse wheel turned over the visible widget and over every visible widget inside
//                           it, two notches down and one up each, on every page of the tab controls inside it;
//                           the pages shown before are shown again at the end (an unfocused control gets the
//                           wheel as a user scrolling the page over it would)
// The program's windows may run their own event loops; the socket is served from any of them.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <optional>

namespace {

QString Nome(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    return w->windowTitle();
}

QString TextoDe(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return QString();
}

// Two notches of the wheel down and one up over the middle of a widget.
void Roda(QWidget* w) {
    const QPointF meio = QRectF(w->rect()).center();
    for (const int passo : {-120, -120, 120}) {
        QWheelEvent e(meio, w->mapToGlobal(meio), QPoint(), QPoint(0, passo), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
}

// The wheel over a widget and everything visible inside it, page by page of its tab controls.
void RodaPaginas(QWidget* area) {
    QList<QPointer<QWidget>> alvos{area};
    for (QWidget* w : area->findChildren<QWidget*>())
        alvos << w;
    for (const QPointer<QWidget>& w : alvos)
        if (w && w->isVisible()) Roda(w);
    QList<QPointer<QTabWidget>> controles;
    for (QTabWidget* abas : area->findChildren<QTabWidget*>())
        controles << abas;
    for (const QPointer<QTabWidget>& abas : controles) {
        if (!abas || !abas->isVisible()) continue;
        for (int i = 0; abas && i < abas->count(); ++i) {
            if (!abas->isTabVisible(i)) continue;
            abas->setCurrentIndex(i);
            QCoreApplication::processEvents();
            if (abas) RodaPaginas(abas->widget(i));
        }
    }
}

// The same, the pages shown before shown again at the end (the wheel over a tab bar changes its page).
void RodaTudo(QWidget* area) {
    QList<std::pair<QPointer<QTabWidget>, int>> mostradas;
    for (QTabWidget* abas : area->findChildren<QTabWidget*>())
        mostradas.append({abas, abas->currentIndex()});
    RodaPaginas(area);
    for (const auto& [abas, i] : mostradas)
        if (abas) abas->setCurrentIndex(i);
}

// A visible widget by name; "outer/inner" names one inside a visible widget of the outer name (where several
// share the inner name, as the buttons of two navigators), or a button without a name by its text.
QWidget* Visivel(const QString& nome) {
    if (const int barra = nome.lastIndexOf(QLatin1Char('/')); barra > 0) {
        QWidget* dentro = Visivel(nome.left(barra));
        if (!dentro) return nullptr;
        for (QWidget* w : dentro->findChildren<QWidget*>(nome.mid(barra + 1)))
            if (w->isVisible()) return w;
        // A button without a name (a standard dialog's) by its text.
        for (QAbstractButton* b : dentro->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->objectName().isEmpty() &&
                QString(b->text()).remove(QLatin1Char('&')) == nome.mid(barra + 1))
                return b;
        return nullptr;
    }
    for (QWidget* topo : QApplication::topLevelWidgets()) {
        if (!topo->isVisible()) continue;
        if (topo->objectName() == nome) return topo;
        for (QWidget* w : topo->findChildren<QWidget*>(nome))
            if (w->isVisible()) return w;
    }
    return nullptr;
}

QAction* Acao(const QString& nome) {
    for (QWidget* topo : QApplication::topLevelWidgets())
        if (auto* a = topo->findChild<QAction*>(nome)) return a;
    for (QWidget* topo : QApplication::topLevelWidgets())
        for (QAction* a : topo->findChildren<QAction*>())
            if (a->objectName().isEmpty() && QString(a->text()).remove(QLatin1Char('&')) == nome) return a;
    return nullptr;
}

// A mouse event of the left button at a point of a widget.
void Mouse(QWidget* w, QEvent::Type tipo, const QPoint& ponto, Qt::MouseButtons botoes) {
    QMouseEvent e(tipo, ponto, w->mapToGlobal(ponto), Qt::LeftButton, botoes, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The header section at one visual position dragged to another by the mouse: pressed at its middle, moved in
// steps into the target, released there.
bool ArrastaColuna(QWidget* w, int de, int para) {
    auto* cabecalho = qobject_cast<QHeaderView*>(w);
    if (auto* tabela = qobject_cast<QTableView*>(w)) cabecalho = tabela->horizontalHeader();
    if (!cabecalho || de < 0 || para < 0 || de >= cabecalho->count() || para >= cabecalho->count()) return false;
    QWidget* area = cabecalho->viewport();
    // Within a section at a fraction of its width (the header moves a section past another once the mouse is
    // beyond that one's middle).
    const auto ponto = [&](int visual, int quartos) {
        const int logico = cabecalho->logicalIndex(visual);
        return QPoint(cabecalho->sectionViewportPosition(logico) + cabecalho->sectionSize(logico) * quartos / 4,
                      area->height() / 2);
    };
    const QPoint inicio = ponto(de, 2), fim = ponto(para, para < de ? 1 : 3);
    Mouse(area, QEvent::MouseButtonPress, inicio, Qt::LeftButton);
    for (int passo = 1; passo <= 10; ++passo)
        Mouse(area, QEvent::MouseMove, inicio + (fim - inicio) * passo / 10, Qt::LeftButton);
    Mouse(area, QEvent::MouseButtonRelease, fim, Qt::NoButton);
    return true;
}

class Agente : public QObject {
public:
    explicit Agente(const QString& servidor) : QObject(qApp) {
        socket_ = new QLocalSocket(this);
        socket_->connectToServer(servidor);
        if (!socket_->waitForConnected(30000)) {
            std::fprintf(stderr, "agente_teste: no connection to %s\n", qPrintable(servidor));
            return;
        }
        connect(socket_, &QLocalSocket::readyRead, this, [this] { Le(); });
        espera_ = new QTimer(this);
        espera_->setInterval(20);
        connect(espera_, &QTimer::timeout, this, [this] { VerificaEspera(); });
    }

private:
    void Le() {
        while (socket_->canReadLine()) {
            const QString linha = QString::fromUtf8(socket_->readLine()).chopped(1);
            Executa(linha.split(QLatin1Char('\t')));
        }
    }
    // One answer is one line: the line ends of a text of several lines go as blanks.
    void Responde(QString texto) {
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        socket_->write(texto.toUtf8() + '\n');
        socket_->flush();
    }
    void Executa(const QStringList& c) {
        const QString comando = c.value(0);
        if (comando == QLatin1String("janelas")) {
            QStringList nomes;
            for (QWidget* topo : QApplication::topLevelWidgets()) {
                if (!topo->isVisible()) continue;
                nomes << Nome(topo);
                for (QMdiArea* area : topo->findChildren<QMdiArea*>())
                    for (QMdiSubWindow* sub : area->subWindowList())
                        if (sub->isVisible())
                            nomes << (sub->objectName().isEmpty() && sub->widget() ? Nome(sub->widget()) : Nome(sub));
            }
            Responde(QStringLiteral("ok\t") + nomes.join(QLatin1Char('\t')));
        } else if (comando == QLatin1String("menus")) {
            QStringList nomes;
            for (QWidget* topo : QApplication::topLevelWidgets())
                if (topo->isVisible())
                    for (QMenuBar* barra : topo->findChildren<QMenuBar*>())
                        for (const QAction* a : barra->actions())
                            nomes << a->objectName();
            Responde(QStringLiteral("ok\t") + nomes.join(QLatin1Char('\t')));
        } else if (comando == QLatin1String("espera")) {
            esperado_ = c.value(1);
            textoEsperado_ = c.size() > 2 ? std::optional<QString>(c.value(2)) : std::nullopt;
            VerificaEspera();
            if (!esperado_.isEmpty()) espera_->start();
        } else if (comando == QLatin1String("texto")) {
            const QWidget* w = Visivel(c.value(1));
            if (!w) return Responde(QStringLiteral("erro\tno widget ") + c.value(1));
            Responde(QStringLiteral("ok\t") + TextoDe(w));
        } else if (comando == QLatin1String("titulo")) {
            const QWidget* w = Visivel(c.value(1));
            if (!w) return Responde(QStringLiteral("erro\tno widget ") + c.value(1));
            Responde(QStringLiteral("ok\t") + w->window()->windowTitle());
        } else if (comando == QLatin1String("escreve")) {
            QWidget* w = Visivel(c.value(1));
            if (!w) return Responde(QStringLiteral("erro\tno widget ") + c.value(1));
            // The keys go where the focus goes (a compound editor hands it to its edit).
            while (w->focusProxy())
                w = w->focusProxy();
            if (!qobject_cast<QLineEdit*>(w) && w->isWindow() && qobject_cast<QLineEdit*>(w->focusWidget()))
                w = w->focusWidget();
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            QTest::keyClicks(w, c.value(2));
            Responde(QStringLiteral("ok"));
        } else if (comando == QLatin1String("clica")) {
            Clica(c.value(1));
        } else if (comando == QLatin1String("aba")) {
            QList<QWidget*> dentro;
            for (QWidget* topo : QApplication::topLevelWidgets())
                if (topo->isVisible()) dentro << topo;
            for (const QString& pagina : c.value(1).split(QLatin1Char('>'))) {
                QWidget* achada = nullptr;
                for (QWidget* area : dentro)
                    for (QTabWidget* abas : area->findChildren<QTabWidget*>())
                        for (int i = 0; !achada && i < abas->count(); ++i)
                            if (QString(abas->tabText(i)).remove(QLatin1Char('&')) == pagina) {
                                abas->setCurrentIndex(i);
                                achada = abas->widget(i);
                            }
                if (!achada) return Responde(QStringLiteral("erro\tno page ") + c.value(1));
                dentro = {achada};
            }
            Responde(QStringLiteral("ok"));
        } else if (comando == QLatin1String("linhas")) {
            const auto* lista = qobject_cast<const QAbstractItemView*>(Visivel(c.value(1)));
            if (!lista || !lista->model()) return Responde(QStringLiteral("erro\tno list ") + c.value(1));
            QStringList linhas;
            const QModelIndex raiz = lista->rootIndex();
            for (int i = 0; i < lista->model()->rowCount(raiz); ++i)
                linhas << lista->model()->index(i, 0, raiz).data().toString();
            Responde(QStringLiteral("ok\t") + linhas.join(QLatin1Char('\t')));
        } else if (comando == QLatin1String("colunas")) {
            const auto* lista = qobject_cast<const QAbstractItemView*>(Visivel(c.value(1)));
            if (!lista || !lista->model()) return Responde(QStringLiteral("erro\tno list ") + c.value(1));
            const QModelIndex raiz = lista->rootIndex();
            const int linha = c.value(2).toInt();
            if (linha < 0 || linha >= lista->model()->rowCount(raiz))
                return Responde(QStringLiteral("erro\tno row ") + c.value(2));
            QStringList colunas;
            for (int j = 0; j < lista->model()->columnCount(raiz); ++j)
                colunas << lista->model()->index(linha, j, raiz).data().toString();
            Responde(QStringLiteral("ok\t") + colunas.join(QLatin1Char('\t')));
        } else if (comando == QLatin1String("ativo")) {
            const QWidget* w = Visivel(c.value(1));
            if (!w) return Responde(QStringLiteral("erro\tno widget ") + c.value(1));
            Responde(QStringLiteral("ok\t") + (w->isEnabled() ? QLatin1Char('S') : QLatin1Char('N')));
        } else if (comando == QLatin1String("arrasta")) {
            QWidget* w = Visivel(c.value(1));
            if (!w || !ArrastaColuna(w, c.value(2).toInt(), c.value(3).toInt()))
                return Responde(QStringLiteral("erro\tno table or column ") + c.mid(1).join(QLatin1Char(' ')));
            Responde(QStringLiteral("ok"));
        } else if (comando == QLatin1String("roda")) {
            QWidget* w = Visivel(c.value(1));
            if (!w) return Responde(QStringLiteral("erro\tno widget ") + c.value(1));
            RodaTudo(w);
            Responde(QStringLiteral("ok"));
        } else {
            Responde(QStringLiteral("erro\tunknown command ") + comando);
        }
    }
    void Clica(const QString& nome) {
        if (auto* b = qobject_cast<QAbstractButton*>(Visivel(nome))) {
            Responde(QStringLiteral("ok"));
            // A mouse click: the button takes the focus from the edit before it acts, as on screen.
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
            return;
        }
        QPointer<QAction> a = Acao(nome);
        if (!a) return Responde(QStringLiteral("erro\tno button or menu entry ") + nome);
        Responde(QStringLiteral("ok"));
        QTimer::singleShot(0, this, [a] {
            if (!a) return;
            if (QMenu* submenu = a->menu()) {
                submenu->popup(QPoint(0, 0));
                return;
            }
            // As a click on an entry: the open menus close first.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            a->trigger();
        });
    }
    void VerificaEspera() {
        if (esperado_.isEmpty()) return;
        const QWidget* w = Visivel(esperado_);
        if (!w || (textoEsperado_ && TextoDe(w) != *textoEsperado_)) return;
        esperado_.clear();
        espera_->stop();
        Responde(QStringLiteral("ok"));
    }

    QLocalSocket* socket_ = nullptr;
    QTimer* espera_ = nullptr;
    QString esperado_;
    std::optional<QString> textoEsperado_;
};

void IniciaAgente() {
    const QString servidor = qEnvironmentVariable("PELMAR_AGENTE_TESTE");
    if (servidor.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    new Agente(servidor);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(IniciaAgente)
