#include "components/cx_grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <xlsxwriter.h>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "platform/os/append_file.h"
#include "platform/os/pending_file.h"
#include "platform/data/field.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"

namespace {

[[noreturn]] void Falha(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Não foi possível gerar a planilha [%1]: %2").arg(arquivo, motivo));
}

// The file-name part of a name: what follows its last "/".
QString NomeDoArquivo(const QString& nome) {
    return nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString kNomeEmBranco = QStringLiteral("o nome do arquivo está em branco");
const QString kSemNome = QStringLiteral("falta o nome do arquivo antes da extensão");

// A file name of dots alone (blanks among them): ".", "..", "...". Nothing names the file; with an extension put
// after it, it would become a hidden file of dots.
bool SoPontos(const QString& nome) {
    return std::all_of(nome.begin(), nome.end(), [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); });
}

// A number format of the runtime (FormatFloat) as a spreadsheet number format: the same digits, separators and
// sections; a literal in single quotes goes into double quotes.
QString FormatoNumero(const QString& formato) {
    QString saida;
    QChar aspa;
    for (const QChar c : formato) {
        if (!aspa.isNull()) {
            if (c == aspa) {
                saida += QLatin1Char('"');
                aspa = QChar();
            } else {
                saida += c;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspa = c;
            saida += QLatin1Char('"');
        } else {
            saida += c;
        }
    }
    if (!aspa.isNull()) saida += QLatin1Char('"');
    return saida;
}

// A date-time format of the runtime (FormatDateTime) as a spreadsheet number format: "n" (minutes) becomes "m",
// "c", "t" and "tt" their full forms, literals go into double quotes.
QString FormatoData(const QString& formato) {
    QString saida;
    for (int i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int fim = formato.indexOf(c, i + 1);
            const QString literal = formato.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
            saida += QLatin1Char('"') + literal + QLatin1Char('"');
            i = fim < 0 ? int(formato.size()) : fim;
        } else if (c == QLatin1Char('n') || c == QLatin1Char('N')) {
            saida += QLatin1Char('m');
        } else if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
            saida += QStringLiteral("dd/mm/yyyy hh:mm:ss");
        } else if (c == QLatin1Char('t') || c == QLatin1Char('T')) {
            const bool longa = i + 1 < formato.size() && formato[i + 1].toLower() == QLatin1Char('t');
            saida += longa ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
            if (longa) ++i;
        } else if (c == QLatin1Char('z') || c == QLatin1Char('Z')) {
            saida += QLatin1Char('0');
        } else {
            saida += c;
        }
    }
    return saida;
}

// A text as UTF-8 with its final zero, in a buffer kept from one text to the next (one allocation per cell fewer).
// Each text is encoded on its own: half a surrogate pair at its end becomes a replacement character there, not at
// the start of the next cell. The characters XML 1.0 forbids and the library would write as they are (U+FFFE and
// U+FFFF, which leave the workbook unreadable) and NUL (which would end the text there) become the replacement
// character too, and the rest of the text is kept; the other control characters the library writes escaped.
class TUtf8 {
public:
    const char* De(const QString& texto) {
        const qsizetype proibido = Proibido(texto, 0);
        if (proibido >= 0) return Codifica(Substitui(texto, proibido));
        return Codifica(texto);
    }

private:
    static qsizetype Proibido(const QString& texto, qsizetype desde) {
        const QChar* c = texto.constData();
        for (qsizetype i = desde, n = texto.size(); i < n; ++i)
            if (const char16_t u = c[i].unicode(); u == 0 || u >= 0xFFFE) return i;
        return -1;
    }
    static QString Substitui(QString texto, qsizetype desde) {
        for (qsizetype i = desde; i >= 0; i = Proibido(texto, i + 1)) texto[i] = QChar::ReplacementCharacter;
        return texto;
    }
    const char* Codifica(const QString& texto) {
        buffer_.resize(codificador_.requiredSpace(texto.size()) + 1);
        char* fim = codificador_.appendToBuffer(buffer_.data(), texto);
        *fim = '\0';
        return buffer_.constData();
    }

    QStringEncoder codificador_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray buffer_;
};

// The cell formats of one workbook, made once per number format.
class TFormatos {
public:
    TFormatos(lxw_workbook* livro, TUtf8& utf8) : livro_(livro), utf8_(utf8) {}
    lxw_format* De(const QString& numero) {
        if (numero.isEmpty()) return nullptr;
        lxw_format*& f = formatos_[numero];
        if (!f) {
            f = workbook_add_format(livro_);
            format_set_num_format(f, utf8_.De(numero));
        }
        return f;
    }

private:
    lxw_workbook* livro_;
    TUtf8& utf8_;
    QHash<QString, lxw_format*> formatos_;
};

// How a column's cells are written: numbers and dates as values with the column's display format as their
// cell format, everything else (and a field whose text comes from a get-text event) as the text the grid shows.
enum class TTipoCelula { Texto, Numero, Data };

TTipoCelula TipoDaColuna(const dal::TField* f) {
    if (!f || f->OnGetText) return TTipoCelula::Texto;
    if (dal::IsNumericType(f->DataType)) return TTipoCelula::Numero;
    if (dal::IsDateTimeType(f->DataType)) return TTipoCelula::Data;
    return TTipoCelula::Texto;
}

// A date without a format of its own reads as the grid writes it: the date alone at midnight (or for a date
// field), the time alone for a time field.
QString FormatoPadraoData(const dal::TField* f, double valor) {
    if (f->DataType == dal::ftDate) return QStringLiteral("dd/mm/yyyy");
    if (f->DataType == dal::ftTime) return QStringLiteral("hh:mm:ss");
    return valor == std::floor(valor) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
}

// The built workbook copied into the pending file; the reason when it cannot be read whole.
QString Copia(const QString& origem, os::PendingFile& destino) {
    QString erro;
    const int fd = os::OpenRegularFile(origem, O_RDONLY, &erro);
    if (fd < 0) return erro;
    QByteArray bloco(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco.data(), size_t(bloco.size()));
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) erro = QString::fromLocal8Bit(std::strerror(errno));
        if (lidos <= 0) break;
        try {
            destino.write(QByteArray::fromRawData(bloco.constData(), lidos));
        } catch (const rtl::Exception& e) {
            erro = e.Message;
            break;
        }
    }
    ::close(fd);
    return erro;
}

// Tells whether the view's rows were loaded again (its data set closed, reopened or changed) while it lives.
class TVigiaLinhas {
public:
    explicit TVigiaLinhas(const QAbstractItemModel* modelo)
        : ligacao_(QObject::connect(modelo, &QAbstractItemModel::modelAboutToBeReset, [this] { mudou_ = true; })) {}
    ~TVigiaLinhas() { QObject::disconnect(ligacao_); }
    TVigiaLinhas(const TVigiaLinhas&) = delete;
    TVigiaLinhas& operator=(const TVigiaLinhas&) = delete;
    bool Mudou() const { return mudou_; }

private:
    bool mudou_ = false;
    QMetaObject::Connection ligacao_;
};

} // namespace

// The workbook is built in a private folder, then written under a temporary name of its own beside the target
// that takes the target's name only when complete: a failure (a full disk included) leaves no file, or the one
// that was there.
void ExportGridViewToExcel(const QString& AFileName, TcxGridDBTableView* AView) {
    const QString nome = NomeDoArquivo(AFileName);
    if (nome.trimmed().isEmpty()) Falha(AFileName, kNomeEmBranco);
    // "." and ".." are folders, which the pending file refuses as such; more dots would make a hidden file.
    if (SoPontos(nome) && nome != QStringLiteral(".") && nome != QStringLiteral("..")) Falha(AFileName, kSemNome);
    std::unique_ptr<os::PendingFile> pendente;
    try {
        pendente = std::make_unique<os::PendingFile>(AFileName);
    } catch (const rtl::Exception& e) {
        Falha(AFileName, e.Message);
    }
    // The spreadsheet library opens its file by name: it builds the workbook in a folder of this process's own
    // (mode 0700, a name nobody had), where no other user can put a link, and the workbook is copied from there.
    const QTemporaryDir privada(QDir(QDir::tempPath()).filePath(QStringLiteral("planilha-XXXXXX")));
    if (!privada.isValid())
        Falha(AFileName, QStringLiteral("a pasta temporária não pode ser criada: ") + privada.errorString());
    const QString construida = privada.filePath(QStringLiteral("planilha.xlsx"));
    lxw_workbook* livro = workbook_new(QFile::encodeName(construida).constData());
    if (!livro) Falha(AFileName, QStringLiteral("o arquivo não pode ser criado"));
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* titulo = workbook_add_format(livro);
    format_set_bold(titulo);
    TUtf8 utf8;
    TFormatos formatos(livro, utf8);
    // Rows that change while they are written would leave a sheet of two states: the export is refused then.
    const TVigiaLinhas vigia(AView->Site()->model());
    // What each column's cells need, looked up once; the rows are written in their order, as the library keeps them.
    struct TColuna {
        const TcxGridDBColumn* coluna;
        const dal::TField* campo;
        TTipoCelula tipo;
        QString formato;     // a number's cell format, or a date's own
        qsizetype largura;   // the longest text: the column is as wide, so no number shows as "###"
    };
    QList<TColuna> colunas;
    for (const TcxGridDBColumn* c : AView->VisibleColumns()) {
        const QString caption = c->Caption.isEmpty() ? c->FieldName : c->Caption;
        worksheet_write_string(folha, 0, lxw_col_t(colunas.size()), utf8.De(caption), titulo);
        const dal::TField* f = AView->ColumnField(c);
        const TTipoCelula tipo = TipoDaColuna(f);
        const QString formato = tipo == TTipoCelula::Numero                            ? FormatoNumero(f->DisplayFormat)
                                : tipo == TTipoCelula::Data && !f->DisplayFormat.isEmpty() ? FormatoData(f->DisplayFormat)
                                                                                           : QString();
        colunas.append({c, f, tipo, formato, caption.size()});
    }
    for (int r = 0; r < AView->RowCount(); ++r) {
        const lxw_row_t linha = lxw_row_t(r + 1);
        for (int c = 0; c < colunas.size(); ++c) {
            TColuna& col = colunas[c];
            QVariant valor;
            const QString texto = col.tipo == TTipoCelula::Texto ? AView->DisplayText(r, col.coluna)
                                                                 : AView->DisplayText(r, col.coluna, valor);
            col.largura = qMax(col.largura, texto.size());
            if (texto.isEmpty()) continue;
            if (col.tipo == TTipoCelula::Numero && !dal::IsNullValue(valor)) {
                worksheet_write_number(folha, linha, lxw_col_t(c), dal::ValueToFloat(valor), formatos.De(col.formato));
            } else if (col.tipo == TTipoCelula::Data && !dal::IsNullValue(valor)) {
                const double data = dal::ValueToDateTime(valor);
                worksheet_write_number(folha, linha, lxw_col_t(c), data,
                                       formatos.De(col.formato.isEmpty() ? FormatoPadraoData(col.campo, data)
                                                                         : col.formato));
            } else {
                worksheet_write_string(folha, linha, lxw_col_t(c), utf8.De(texto), nullptr);
            }
        }
    }
    for (int c = 0; c < colunas.size(); ++c)
        worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), double(qMin<qsizetype>(colunas[c].largura, 60) + 2),
                             nullptr);
    const lxw_error erro = workbook_close(livro);
    if (vigia.Mudou()) Falha(AFileName, QStringLiteral("os dados da grade mudaram durante a exportação"));
    if (erro != LXW_NO_ERROR) Falha(AFileName, QString::fromUtf8(lxw_strerror(erro)));
    if (const QString motivo = Copia(construida, *pendente); !motivo.isEmpty()) Falha(AFileName, motivo);
    try {
        pendente->publish(os::ExistingFile::Replace);
    } catch (const rtl::Exception& e) {
        Falha(AFileName, e.Message);
    }
}

QString ExportGridToExcel(const QString& AFileName, TcxDBGridZubo* AGrid, const QString& AFileExt) {
    auto* view = qobject_cast<TcxGridDBTableView*>(AGrid->ActiveView());
    if (!view) throw rtl::Exception(QStringLiteral("Só a visão de tabela pode ser exportada para planilha."));
    // A name with nothing before its extension (".xls") or of dots alone ("pasta/..") would become a hidden file
    // of the extension alone.
    const QString nome = NomeDoArquivo(AFileName);
    if (nome.trimmed().isEmpty()) Falha(AFileName, kNomeEmBranco);
    if (SoPontos(nome) || nome.left(nome.lastIndexOf(QLatin1Char('.'))).trimmed().isEmpty())
        Falha(AFileName, kSemNome);
    const QFileInfo info(AFileName);
    const QString base =
        info.suffix().isEmpty() ? AFileName : AFileName.left(AFileName.size() - info.suffix().size() - 1);
    const QString arquivo = base + QLatin1Char('.') + AFileExt;
    ExportGridViewToExcel(arquivo, view);
    return arquivo;
}
