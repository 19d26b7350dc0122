/*
 * Checks colour text in both directions, and the grid's configuration text built from its style
 * colours and legend tag. Named colours print by name and other values as $00 followed by six hex
 * digits; IdentToColor reads either form back.
 */
#include <gtest/gtest.h>

#include "components/cx_db_grid_zubo.h"
#include "components/tcolor.h"

namespace {

TEST(TColorTest, NamesNumbersAndHexRoundTrip) {
    struct Caso {
        TColor cor;
        const char* texto;
    };
    for (const Caso& c : {Caso{clDefault, "clDefault"}, Caso{clRed, "clRed"}, Caso{clWhite, "clWhite"},
                          Caso{clBtnFace, "clBtnFace"}, Caso{15918295, "$00F2E4D7"}, Caso{0x123456, "$00123456"}}) {
        EXPECT_EQ(ColorToString(c.cor), QString::fromLatin1(c.texto));
        TColor lida = 0;
        ASSERT_TRUE(IdentToColor(QString::fromLatin1(c.texto), lida)) << c.texto;
        EXPECT_EQ(lida, c.cor) << c.texto;
    }
    TColor lida = 0;
    // Reading ignores case and surrounding spaces, and plain decimal digits are read as a number.
    EXPECT_TRUE(IdentToColor(" clred ", lida));
    EXPECT_EQ(lida, clRed);
    EXPECT_TRUE(IdentToColor("15918295", lida));
    EXPECT_EQ(lida, 15918295);
    for (const char* ruim : {"", "clBanana", "$XYZ", "12a"}) EXPECT_FALSE(IdentToColor(ruim, lida)) << ruim;
    EXPECT_EQ(StringToColorDef("clBanana"), clDefault);
    // BGR order: the light blue of the zebra rows.
    EXPECT_EQ(ColorToQColor(15918295), QColor(0xD7, 0xE4, 0xF2));
    // clDefault stands for no colour of its own, so the QColor it gives is invalid.
    EXPECT_FALSE(ColorToQColor(clDefault).isValid());
}

TEST(ConfigTextTest, ColourTextHasOneTagPerLineEndingInCrLf) {
    TcxDBGridZubo grid;
    grid.cxEstiloTitulo->SetColor(clRed);
    grid.cxEstiloLinha->SetColor(15918295);
    grid.cxEstiloGraficoLegenda->SetTag(3);
    // Every tag is written, even for styles never set: unset colours appear as clDefault and the
    // legend tag as its number.
    EXPECT_EQ(grid.StringConfigAuxiliar(),
              "<CONFIGURACAO>\r\n"
              "<COR-BKG-TITULO>clRed</COR-BKG-TITULO>\r\n"
              "<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n"
              "<COR-BKG-LINHA>$00F2E4D7</COR-BKG-LINHA>\r\n"
              "<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
              "<LEG-BKG-VALOR>3</LEG-BKG-VALOR>\r\n"
              "</CONFIGURACAO>\r\n");
    const QString texto = grid.StringConfigAuxiliar();
    EXPECT_EQ(grid.ObtemTagConfiguracao(texto, "COR-BKG-TITULO"), "clRed");
    EXPECT_EQ(grid.ObtemTagConfiguracao(texto, "LEG-BKG-VALOR"), "3");
    EXPECT_EQ(grid.ObtemTagConfiguracao(texto, "COR-BKG-NADA"), "");
    // A tag with no closing tag yields empty text, the same as a tag that is not there at all.
    EXPECT_EQ(grid.ObtemTagConfiguracao("<A>sem fim", "A"), "");
}

} // namespace
