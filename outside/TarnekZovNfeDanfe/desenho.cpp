/*
 * Draws the printed auxiliary of an NF-e onto a paged paint device at 72 dots per inch. Le fills a
 * note model from the block's XML and returns its access key; Desenha hands model, key and block
 * to a Desenhista, which paints the sections top to bottom. Every section reads and advances a
 * shared vertical cursor (y_) and lays out framed fields as shares of the usable width. When the
 * next item row or the additional-data box would reach the footer band, the page is closed with
 * its footer and a new one starts with the header repeated.
 */
#include "desenho.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <functional>

#include "nfe/bridge/nfe_param.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/sysutils.h"

namespace danfe {

namespace {

using nfe::TNotaFiscalEletronica;

// Page geometry in points (the device is set to 72 dots per inch).
constexpr qreal kLargura = 595;
// A4 portrait in points; the usable width kUtil is 595 - 2 × 20 = 555, the base for every share of
// width below.
constexpr qreal kAltura = 842;
constexpr qreal kMargem = 20;
constexpr qreal kUtil = kLargura - 2 * kMargem;
// Band kept free above the bottom margin for the footer: content must end by 842 - 20 - 24 = 798,
// and the footer sits at 810 to 822.
constexpr qreal kRodape = 24;

// Splits the key into groups of four joined by spaces: a 44-digit key gives 11 groups, a length
// not divisible by four leaves a shorter last group, and an empty key gives an empty string.
QString ChaveEmGrupos(const QString& chave) {
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

// Masks by length only: 14 digits as a CNPJ, "12345678000195" → "12.345.678/0001-95"; 11 digits as
// a CPF, "12345678909" → "123.456.789-09"; any other length, including text already masked, is
// returned as it is.
QString Documento(const QString& digitos) {
    if (digitos.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
    if (digitos.size() == 11)
        return QStringLiteral("%1.%2.%3-%4")
            .arg(digitos.mid(0, 3), digitos.mid(3, 3), digitos.mid(6, 3), digitos.mid(9, 2));
    return digitos;
}

// Zero or negative shows nothing; otherwise the number is left-padded to eight digits, so 1310100
// → "01310100" → "01310-100".
QString Cep(int cep) {
    if (cep <= 0) return {};
    const QString d = QStringLiteral("%1").arg(cep, 8, 10, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5);
}

// The model keeps some names escaped for XML ("&amp;"); the page shows the character.
QString Mostra(const QString& texto) {
    // Works on a copy because QString::replace changes the string in place; only "&amp;" is turned
    // back, any other entity stays as written.
    QString t = texto;
    return t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Holds the block, the note and the device by reference, so all three must outlive it; the painter
// begins on the device at construction and ends at the end of Executa.
class Desenhista {
public:
    Desenhista(const nfe::TDanfeParam& param, TNotaFiscalEletronica& nota, QPagedPaintDevice& dispositivo)
        : p_(param), nota_(nota), dispositivo_(dispositivo), pintor_(&dispositivo) {
        const rtl::TFormatSettings brasil;
        // Builds the number patterns: with the separator flag on, 3 decimal places and
        // Utiliza4DecimaisPecas set, the unit price gets "#,##0.0000" (max of 3 and 4), the values
        // "#,##0.00"; with the flag off and 0 places the unit price is just "0". CasasDecimais is
        // clamped to 0..10 first.
        const QString milhar = p_.ImprimeSeparadorMilhar ? QStringLiteral("#,##0") : QStringLiteral("0");
        auto formato = [&](int casas) {
            return casas > 0 ? milhar + QLatin1Char('.') + QString(casas, QLatin1Char('0')) : milhar;
        };
        const int casas = qBound(0, p_.CasasDecimais, 10);
        formatoQuantidade_ = milhar + QStringLiteral(".####"); // up to the four decimals of the document
        formatoUnitario_ = formato(p_.Utiliza4DecimaisPecas ? qMax(casas, 4) : casas);
        formatoValor_ = formato(2);
        brasil_ = brasil;
    }

    // Order matters: each section starts where the previous one left y_, and Itens or
    // DadosAdicionais may start new pages, so the final Rodape lands on the last page.
    void Executa() {
        // A painter that did not begin on the device draws nothing and never calls end.
        if (!pintor_.isActive()) return;
        Cabecalho();
        Destinatario();
        Impostos();
        Transporte();
        Itens();
        DadosAdicionais();
        Rodape();
        pintor_.end();
    }

private:
    // Money always shows two decimals, with or without thousand grouping as the block asks.
    QString Valor(double v) const { return rtl::FormatFloat(formatoValor_, v, brasil_); }
    QFont Fonte(qreal pontos, bool negrito = false) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        return f;
    }

    // A framed field: a small caption over its value.
    void Campo(qreal x, qreal y, qreal l, qreal a, const QString& rotulo, const QString& valor,
               Qt::Alignment alinhamento = Qt::AlignLeft) {
        // The caption takes the top 7 points in 5-point type; the value is wrapped and vertically
        // centred in the rest of the box, from 8 points down.
        pintor_.drawRect(QRectF(x, y, l, a));
        pintor_.setFont(Fonte(5));
        pintor_.drawText(QRectF(x + 2, y + 1, l - 4, 7), Qt::AlignLeft | Qt::AlignTop, rotulo);
        pintor_.setFont(Fonte(7.5));
        pintor_.drawText(QRectF(x + 2, y + 8, l - 4, a - 9), alinhamento | Qt::AlignVCenter | Qt::TextWordWrap, valor);
    }

    // Writes a section caption at the cursor and moves the cursor 11 points down, below which the
    // section's fields begin.
    void Titulo(const QString& texto) {
        pintor_.setFont(Fonte(6.5, true));
        pintor_.drawText(QRectF(kMargem, y_ + 2, kUtil, 9), Qt::AlignLeft, texto);
        y_ += 11;
    }

    // Restarts the cursor at the top margin, so it serves the first page and every new one; it
    // draws a 110-point block in three columns (issuer 215 wide, title 110, key and protocol the
    // remaining 230 from x = 345) and one 22-point row, leaving y_ at 152.
    void Cabecalho() {
        y_ = kMargem;
        const auto& ide = nota_.Identificacao();
        const auto& emitente = nota_.Emitente();
        const auto& ender = emitente.enderEmit();
        const qreal a = 110;
        // The issuer, with the logo when the block brought an image.
        const qreal le = 215;
        pintor_.drawRect(QRectF(kMargem, y_, le, a));
        qreal xTexto = kMargem + 4;
        // The logo appears only when the bytes decode as an image; it is fitted into 60 × 60
        // keeping its aspect, and the issuer's name then moves 64 points right.
        const QImage logo = QImage::fromData(p_.Logotipo);
        if (!logo.isNull()) {
            const QRectF caixa(kMargem + 4, y_ + 4, 60, 60);
            const QSizeF tamanho = logo.size().scaled(caixa.size().toSize(), Qt::KeepAspectRatio);
            pintor_.drawImage(QRectF(caixa.topLeft(), tamanho), logo);
            xTexto += 64;
        }
        pintor_.setFont(Fonte(8.5, true));
        pintor_.drawText(QRectF(xTexto, y_ + 6, kMargem + le - xTexto - 4, 36), Qt::TextWordWrap,
                         Mostra(emitente.xNome()));
        pintor_.setFont(Fonte(6.5));
        const QString endereco = QStringLiteral("%1, %2 %3\n%4 - %5 - %6\nCEP %7")
                                     .arg(ender.xLgr(), ender.nro(), ender.xCpl(), ender.xBairro(), ender.xMun(),
                                          ender.UF(), Cep(ender.CEP()));
        pintor_.drawText(QRectF(kMargem + 4, y_ + 66, le - 8, 40), Qt::TextWordWrap, endereco);

        // DANFE, entry or exit, number, series and page.
        const qreal xm = kMargem + le, lm = 110;
        pintor_.drawRect(QRectF(xm, y_, lm, a));
        pintor_.setFont(Fonte(13, true));
        pintor_.drawText(QRectF(xm, y_ + 4, lm, 18), Qt::AlignHCenter, QStringLiteral("DANFE"));
        pintor_.setFont(Fonte(6));
        pintor_.drawText(QRectF(xm + 4, y_ + 22, lm - 8, 20), Qt::AlignHCenter | Qt::TextWordWrap,
                         QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica"));
        pintor_.setFont(Fonte(7));
        pintor_.drawText(QRectF(xm + 8, y_ + 46, 60, 20), Qt::AlignLeft, QStringLiteral("0 - ENTRADA\n1 - SAÍDA"));
        pintor_.drawRect(QRectF(xm + 78, y_ + 47, 16, 16));
        pintor_.setFont(Fonte(10, true));
        // Only an entry note shows "0"; every other type shows "1".
        pintor_.drawText(QRectF(xm + 78, y_ + 47, 16, 16), Qt::AlignCenter,
                         ide.tpNF() == nfe::TTipoNota::tnEntrada ? QStringLiteral("0") : QStringLiteral("1"));
        pintor_.setFont(Fonte(8, true));
        // Nine digits, zero-padded and grouped in threes with brasil_'s thousand separator.
        const QString numero = rtl::FormatFloat(QStringLiteral("000,000,000"), ide.nNF(), brasil_);
        pintor_.drawText(QRectF(xm, y_ + 70, lm, 12), Qt::AlignHCenter, QStringLiteral("Nº ") + numero);
        pintor_.drawText(QRectF(xm, y_ + 82, lm, 12), Qt::AlignHCenter,
                         QStringLiteral("SÉRIE ") + QString::number(ide.serie()));
        pintor_.setFont(Fonte(7));
        // The sheet number grows each time the header is drawn, that is once per page.
        pintor_.drawText(QRectF(xm, y_ + 95, lm, 12), Qt::AlignHCenter, QStringLiteral("FOLHA %1").arg(++folha_));

        // The access key and the authorisation protocol.
        const qreal xc = xm + lm, lc = kLargura - kMargem - xc;
        // The field is drawn empty for its frame and caption; the key goes in over it in smaller
        // type, centred.
        Campo(xc, y_, lc, 40, QStringLiteral("CHAVE DE ACESSO"), QString());
        pintor_.setFont(Fonte(6.5));
        // chave_ is set by Desenha before Executa; an empty key leaves the field blank.
        pintor_.drawText(QRectF(xc + 2, y_ + 8, lc - 4, 31), Qt::AlignCenter, ChaveEmGrupos(chave_));
        pintor_.drawRect(QRectF(xc, y_ + 40, lc, 35));
        pintor_.setFont(Fonte(6.5));
        pintor_.drawText(QRectF(xc + 4, y_ + 42, lc - 8, 31), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("Consulta de autenticidade no portal nacional da NF-e "
                                        "www.nfe.fazenda.gov.br/portal"));
        const auto& prot = nota_.Protocolo();
        QString protocolo = prot.nProt();
        // A zero authorisation date counts as unset, and only the protocol number is shown.
        if (prot.DtHrAutorizacao() != 0)
            protocolo += QStringLiteral(" - ") +
                         rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), prot.DtHrAutorizacao(), brasil_);
        Campo(xc, y_ + 75, lc, 35, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo, Qt::AlignHCenter);
        y_ += a;

        Campo(kMargem, y_, kUtil * 0.6, 22, QStringLiteral("NATUREZA DA OPERAÇÃO"), ide.natOp());
        Campo(kMargem + kUtil * 0.6, y_, kUtil * 0.2, 22, QStringLiteral("INSCRIÇÃO ESTADUAL"), emitente.IE());
        Campo(kMargem + kUtil * 0.8, y_, kUtil * 0.2, 22, QStringLiteral("CNPJ"), Documento(emitente.CNPJ()));
        y_ += 22;
        // The marks are painted before the rest of the page, so the later fields' text lies over
        // them.
        Marcas();
    }

    void Destinatario() {
        const auto& dest = nota_.Destinatario();
        const auto& ender = dest.enderDest();
        const auto& ide = nota_.Identificacao();
        Titulo(QStringLiteral("DESTINATÁRIO / REMETENTE"));
        Campo(kMargem, y_, kUtil * 0.6, 22, QStringLiteral("NOME / RAZÃO SOCIAL"), Mostra(dest.xNome()));
        Campo(kMargem + kUtil * 0.6, y_, kUtil * 0.25, 22, QStringLiteral("CNPJ / CPF"), Documento(dest.CNPJCPF()));
        Campo(kMargem + kUtil * 0.85, y_, kUtil * 0.15, 22, QStringLiteral("DATA DA EMISSÃO"),
              ide.dhEmi() != 0 ? rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), ide.dhEmi(), brasil_) : QString());
        y_ += 22;
        Campo(kMargem, y_, kUtil * 0.5, 22, QStringLiteral("ENDEREÇO"),
              QStringLiteral("%1, %2 %3").arg(ender.xLgr(), ender.nro(), ender.xCpl()).trimmed());
        Campo(kMargem + kUtil * 0.5, y_, kUtil * 0.2, 22, QStringLiteral("BAIRRO"), ender.xBairro());
        Campo(kMargem + kUtil * 0.7, y_, kUtil * 0.2, 22, QStringLiteral("MUNICÍPIO"), ender.xMun());
        Campo(kMargem + kUtil * 0.9, y_, kUtil * 0.1, 22, QStringLiteral("UF"), ender.UF());
        y_ += 22;
    }

    void Impostos() {
        const auto& t = nota_.TotalICMS();
        Titulo(QStringLiteral("CÁLCULO DO IMPOSTO"));
        // Two rows of right-aligned money fields of equal width: five of 111 points, then six of
        // 92.5.
        const std::pair<const char*, double> linha1[] = {{"BASE DE CÁLCULO DO ICMS", t.vBC()},
                                                         {"VALOR DO ICMS", t.vICMS()},
                                                         {"BASE DE CÁLCULO DO ICMS ST", t.vBCST()},
                                                         {"VALOR DO ICMS ST", t.vST()},
                                                         {"VALOR TOTAL DOS PRODUTOS", t.vProd()}};
        const std::pair<const char*, double> linha2[] = {
            {"VALOR DO FRETE", t.vFrete()},  {"VALOR DO SEGURO", t.vSeg()}, {"DESCONTO", t.vDesc()},
            {"OUTRAS DESPESAS", t.vOutro()}, {"VALOR DO IPI", t.vIPI()},    {"VALOR TOTAL DA NOTA", t.vNF()}};
        // Generic so it takes both arrays; quantos must not exceed the array's length.
        auto linha = [&](const auto& campos, int quantos) {
            const qreal l = kUtil / quantos;
            for (int i = 0; i < quantos; ++i)
                Campo(kMargem + i * l, y_, l, 22, QString::fromUtf8(campos[i].first), Valor(campos[i].second),
                      Qt::AlignRight);
            y_ += 22;
        };
        linha(linha1, 5);
        linha(linha2, 6);
    }

    void Transporte() {
        const auto& f = nota_.Frete();
        static const char* const modalidades[] = {"0 - Emitente", "1 - Destinatário", "9 - Sem frete"};
        Titulo(QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
        Campo(kMargem, y_, kUtil * 0.4, 22, QStringLiteral("NOME / RAZÃO SOCIAL"), Mostra(f.xNome()));
        Campo(kMargem + kUtil * 0.4, y_, kUtil * 0.15, 22, QStringLiteral("FRETE POR CONTA"),
              QString::fromUtf8(modalidades[qBound(0, int(f.modFrete()), 2)]));
        Campo(kMargem + kUtil * 0.55, y_, kUtil * 0.15, 22, QStringLiteral("PLACA DO VEÍCULO"), f.placa());
        Campo(kMargem + kUtil * 0.7, y_, kUtil * 0.05, 22, QStringLiteral("UF"), f.UFPlaca());
        Campo(kMargem + kUtil * 0.75, y_, kUtil * 0.25, 22, QStringLiteral("CNPJ / CPF"), Documento(f.CNPFCPF()));
        y_ += 22;
        const qreal l = kUtil / 5;
        // A zero volume count leaves the field empty rather than showing 0.
        Campo(kMargem, y_, l, 22, QStringLiteral("QUANTIDADE"), f.qVol() ? QString::number(f.qVol()) : QString());
        Campo(kMargem + l, y_, l, 22, QStringLiteral("ESPÉCIE"), f.esp());
        Campo(kMargem + 2 * l, y_, l, 22, QStringLiteral("MARCA"), f.marca());
        // Weights always show three decimals, zero included.
        Campo(kMargem + 3 * l, y_, l, 22, QStringLiteral("PESO BRUTO"),
              rtl::FormatFloat(QStringLiteral("#,##0.000"), f.pesoB(), brasil_), Qt::AlignRight);
        Campo(kMargem + 4 * l, y_, l, 22, QStringLiteral("PESO LÍQUIDO"),
              rtl::FormatFloat(QStringLiteral("#,##0.000"), f.pesoL(), brasil_), Qt::AlignRight);
        y_ += 22;
    }

    // The items' columns: caption and share of the width.
    struct Coluna {
        const char* rotulo;
        qreal parte;
        Qt::Alignment alinhamento;
    };
    // The shares add up to exactly 1.00 of the width; their order must match the eight values
    // built in Itens, whose loops count to 8.
    static constexpr Coluna kColunas[] = {{"CÓDIGO", 0.11, Qt::AlignLeft},       {"DESCRIÇÃO", 0.33, Qt::AlignLeft},
                                          {"NCM", 0.08, Qt::AlignLeft},          {"CFOP", 0.06, Qt::AlignLeft},
                                          {"UN", 0.05, Qt::AlignLeft},           {"QUANT.", 0.11, Qt::AlignRight},
                                          {"V. UNITÁRIO", 0.13, Qt::AlignRight}, {"V. TOTAL", 0.13, Qt::AlignRight}};

    void CabecalhoItens() {
        Titulo(QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
        pintor_.setFont(Fonte(5.5, true));
        qreal x = kMargem;
        for (const Coluna& c : kColunas) {
            const qreal l = kUtil * c.parte;
            pintor_.drawRect(QRectF(x, y_, l, 12));
            pintor_.drawText(QRectF(x + 2, y_, l - 4, 12), Qt::AlignVCenter | c.alinhamento,
                             QString::fromUtf8(c.rotulo));
            x += l;
        }
        y_ += 12;
    }

    // Closes the current page with its footer, then opens the next with the header and the item
    // captions, which reset the cursor below them.
    void NovaPagina() {
        Rodape();
        dispositivo_.newPage();
        Cabecalho();
        CabecalhoItens();
    }

    void Itens() {
        CabecalhoItens();
        pintor_.setFont(Fonte(6.5));
        for (int i = 0; i < nota_.Produtos().Count(); ++i) {
            const auto& item = nota_.Produtos()[i];
            // With ValorLiquido the discount comes off: vProd 100, vDesc 10, qCom 4 gives a total
            // of 90 and a unit price of 22.5; a zero quantity falls back to the document's unit
            // price, avoiding the division.
            const double total = p_.ValorLiquido ? item.vProd() - item.vDesc() : item.vProd();
            const double unitario = p_.ValorLiquido && item.qCom() != 0 ? total / item.qCom() : item.vUnCom();
            const QString valores[] = {item.cProd(),
                                       Mostra(item.xProd()),
                                       item.NCM(),
                                       item.CFOP(),
                                       item.uCom(),
                                       rtl::FormatFloat(formatoQuantidade_, item.qCom(), brasil_),
                                       rtl::FormatFloat(formatoUnitario_, unitario, brasil_),
                                       Valor(total)};
            // The row is as tall as its tallest wrapped cell plus 2, at least 10 points, measured
            // at each column's width less the 4 points of padding used when drawing.
            const QFontMetricsF medida(Fonte(6.5), &dispositivo_);
            qreal altura = 10;
            for (int c = 0; c < 8; ++c)
                altura = qMax(altura, medida.boundingRect(QRectF(0, 0, kUtil * kColunas[c].parte - 4, 1000),
                                                          Qt::TextWordWrap, valores[c])
                                              .height() +
                                          2);
            // A row that would reach the footer band moves to a new page; the font is set again
            // because the header changed it.
            if (y_ + altura > kAltura - kMargem - kRodape) {
                NovaPagina();
                pintor_.setFont(Fonte(6.5));
            }
            qreal x = kMargem;
            for (int c = 0; c < 8; ++c) {
                const qreal l = kUtil * kColunas[c].parte;
                pintor_.drawText(QRectF(x + 2, y_ + 1, l - 4, altura), kColunas[c].alinhamento | Qt::TextWordWrap,
                                 valores[c]);
                x += l;
            }
            y_ += altura;
            // A rule under each row separates the items.
            pintor_.drawLine(QPointF(kMargem, y_), QPointF(kMargem + kUtil, y_));
        }
    }

    // Joins the complementary information, the authority's note prefixed "Fisco: " and the special
    // regime text, one per line, skipping empty ones.
    void DadosAdicionais() {
        QStringList partes;
        if (!nota_.infCpl().isEmpty()) partes << nota_.infCpl();
        if (!nota_.infAdFisco().isEmpty()) partes << QStringLiteral("Fisco: ") + nota_.infAdFisco();
        const QString regime = p_.RegimeEspecialST.Texto();
        if (!regime.isEmpty()) partes << regime;
        const QString texto = partes.join(QLatin1Char('\n'));
        const QFontMetricsF medida(Fonte(6.5), &dispositivo_);
        // The box is the text's wrapped height plus 12, at least 30 points.
        const qreal altura =
            qMax<qreal>(30, medida.boundingRect(QRectF(0, 0, kUtil - 8, 2000), Qt::TextWordWrap, texto).height() + 12);
        // The 13 covers the 2-point gap and the 11-point caption; if the box does not fit, it goes
        // to a new page that repeats the header but not the item captions.
        if (y_ + 13 + altura > kAltura - kMargem - kRodape) {
            Rodape();
            dispositivo_.newPage();
            Cabecalho();
        }
        y_ += 2;
        Titulo(QStringLiteral("DADOS ADICIONAIS"));
        pintor_.drawRect(QRectF(kMargem, y_, kUtil, altura));
        pintor_.setFont(Fonte(5));
        pintor_.drawText(QRectF(kMargem + 2, y_ + 1, kUtil - 4, 7), Qt::AlignLeft,
                         QStringLiteral("INFORMAÇÕES COMPLEMENTARES"));
        pintor_.setFont(Fonte(6.5));
        pintor_.drawText(QRectF(kMargem + 4, y_ + 9, kUtil - 8, altura - 10), Qt::TextWordWrap, texto);
        y_ += altura;
    }

    // Who printed and when, when the block says.
    void Rodape() {
        // Drawn at a fixed place at the bottom, regardless of the cursor, and only when the block
        // gives a user or a date; otherwise nothing is drawn.
        QStringList partes;
        const QString usuario = p_.Usuario.Texto();
        if (!usuario.isEmpty()) partes << QStringLiteral("Usuário: ") + usuario;
        if (p_.DataHora != 0)
            partes << QStringLiteral("Data/Hora: ") +
                          rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), p_.DataHora, brasil_);
        if (partes.isEmpty()) return;
        pintor_.setFont(Fonte(6.5));
        pintor_.drawText(QRectF(kMargem, kAltura - kMargem - 12, kUtil, 12), Qt::AlignLeft,
                         partes.join(QStringLiteral("   ")));
    }

    // The reprint and cancellation marks, large and light across the page.
    void Marcas() {
        // Each mark takes its own line, the first at y = 400 and the next 90 points lower; save
        // and restore keep the grey pen and large font from leaking into later drawing.
        QStringList marcas;
        if (p_.ImpMarcaAguaReimpNF) marcas << QStringLiteral("REIMPRESSÃO");
        if (p_.ImpMarcaAguaCancelada) marcas << QStringLiteral("CANCELADA");
        pintor_.save();
        pintor_.setPen(QColor(190, 190, 190));
        pintor_.setFont(Fonte(54, true));
        qreal y = 400;
        for (const QString& m : marcas) {
            pintor_.drawText(QRectF(0, y, kLargura, 80), Qt::AlignCenter, m);
            y += 90;
        }
        pintor_.restore();
    }

public:
    // Public so Desenha can hand in the key read from the document.
    QString chave_;

private:
    const nfe::TDanfeParam& p_;
    TNotaFiscalEletronica& nota_;
    QPagedPaintDevice& dispositivo_;
    QPainter pintor_;
    rtl::TFormatSettings brasil_;
    QString formatoQuantidade_, formatoUnitario_, formatoValor_;
    // Top of the next free area on the current page, in points.
    qreal y_ = 0;
    // Sheets drawn so far; shown as the header's FOLHA number.
    int folha_ = 0;
};

} // namespace

// The text the conversion reports is not consulted; the key is the one recorded in the model.
QString Le(const nfe::TDanfeParam& param, nfe::TNotaFiscalEletronica& nota) {
    try {
        QString erro;
        nfe::ConverteXMLNota(QString::fromUtf8(param.NFe), nota, erro);
        return nota.ChaveDeAcessoGravada();
    } catch (...) {
        // a document that does not read is drawn as far as it was read
    }
    return {};
}

// Draws a note already read, with the key given, so a caller can read once and draw on several
// devices.
void Desenha(const nfe::TDanfeParam& param, nfe::TNotaFiscalEletronica& nota, const QString& chave,
             QPagedPaintDevice& dispositivo) {
    Desenhista desenho(param, nota, dispositivo);
    desenho.chave_ = chave;
    desenho.Executa();
}

// Reads the block's document into a fresh note, draws it and returns the key, which is empty when
// the read threw.
QString Desenha(const nfe::TDanfeParam& param, QPagedPaintDevice& dispositivo) {
    TNotaFiscalEletronica nota;
    const QString chave = Le(param, nota);
    Desenha(param, nota, chave, dispositivo);
    return chave;
}

} // namespace danfe
