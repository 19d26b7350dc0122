/*
 * Tests TStringLista's search, loading and sorting members and TIntList's 64-bit storage. Each
 * test starts from a list preloaded or filled on the spot and compares the whole result with a
 * QStringList or reads items back by index. Bad input either raises EConvertError or EListError,
 * or, for SortInt, leaves the items in place.
 */
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/exceptions.h"
#include "utilities/zubo_lists.h"

namespace {

TEST(StringLista, Encontra) {
    TStringLista l{"ABC", "def", "ABC"};
    int i = 99;
    // The search is case-sensitive and a miss sets the index to -1; for the duplicated "ABC" the
    // first position, 0, is returned.
    EXPECT_FALSE(l.Encontra("abc", i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(l.Encontra("ABC", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(l.Encontra("def", i));
    EXPECT_EQ(i, 1);
}

TEST(StringLista, EncontraGrupo) {
    TStringLista l{"201601 - 201512", "201602-201601", "sozinho"};
    int i = 99;
    // Either side of a "-" matches, with or without spaces around it, and an item without a dash
    // matches as a whole.
    EXPECT_TRUE(l.EncontraGrupo("201512", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(l.EncontraGrupo("201602", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.EncontraGrupo("sozinho", i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(l.EncontraGrupo("201603", i));
    EXPECT_EQ(i, -1);
}

TEST(StringLista, CarregaDeStringVirgula) {
    TStringLista l{"velho"};
    // Quotes are dropped and spaces trimmed; an empty field between commas stays, and an empty
    // string gives one empty item.
    l.CarregaDeStringVirgula("\"a\", b");
    EXPECT_EQ(l, QStringList({"a", "b"}));
    l.CarregaDeStringVirgula("a,,b");
    EXPECT_EQ(l, QStringList({"a", "", "b"}));
    l.CarregaDeStringVirgula("");
    EXPECT_EQ(l, QStringList({""}));
    // Quotes are dropped inside an item too, not only around it.
    l.CarregaDeStringVirgula(" fulano@x.com ,\"ciclano\"@y.com");
    EXPECT_EQ(l, QStringList({"fulano@x.com", "ciclano@y.com"}));
}

TEST(StringLista, CarregaDatasGrupoAndConvAmPMa) {
    TStringLista l;
    // Each item pairs a month from the first to the second text with the base month moved by the
    // same step. 201602 pairs with 201601, then 201603 with 201602; "" also steps by month.
    l.CarregaDatasGrupo("201602", "201603", "201601", "Mensal");
    EXPECT_EQ(l, QStringList({"201602- 201601", "201603- 201602"}));
    l.CarregaDatasGrupo("201611", "201702", "201511", "");
    EXPECT_EQ(l, QStringList({"201611- 201511", "201612- 201512", "201701- 201601", "201702- 201602"}));
    l.CarregaDatasGrupo("201605", "201603", "201601", "");
    // A start after the end gives an empty list.
    EXPECT_TRUE(l.isEmpty());

    // "Diario" steps by days: 28/02, 29/02 and 01/03 pair with 31/12, 01/01 and 02/01.
    l.CarregaDatasGrupo("28/02/2016", "01/03/2016", "31/12/2015", "Diario");
    EXPECT_EQ(l, QStringList({"28/02/2016- 31/12/2015", "29/02/2016- 01/01/2016", "01/03/2016- 02/01/2016"}));

    // Bad texts raise and leave the list as it was (a text like "999999x" would otherwise never end the loop).
    const QStringList antes = l;
    EXPECT_THROW(l.CarregaDatasGrupo("201602", "999999x", "201601", ""), rtl::EConvertError);
    EXPECT_THROW(l.CarregaDatasGrupo("31/02/2016", "01/03/2016", "01/01/2016", "Diario"), rtl::EConvertError);
    EXPECT_EQ(l, antes);

    TStringLista m{"201602", "201602-201601"};
    // Each yyyymm part becomes mm/yyyy, on both sides of a dash.
    m.ConvAmPMa();
    EXPECT_EQ(m, QStringList({"02/2016", "02/2016-01/2016"}));
}

TEST(StringLista, SortInt) {
    // Items are ordered by their numeric value but kept as written, so " 9" keeps its space.
    TStringLista l{"10", " 9", "100"};
    l.SortInt();
    EXPECT_EQ(l, QStringList({" 9", "10", "100"}));
    // Duplicates stay, and a value beyond 32 bits sorts in place.
    TStringLista m{"5", "-3", "5", "0", "12", "1", "99999999999"};
    m.SortInt();
    EXPECT_EQ(m, QStringList({"-3", "0", "1", "5", "5", "12", "99999999999"}));
    TStringLista n{"3", "x", "1"};
    n.SortInt(); // stops silently; nothing lost
    EXPECT_EQ(n.size(), 3);
    EXPECT_TRUE(n.contains("x") && n.contains("1") && n.contains("3"));
}

TEST(IntList, AddFindDeleteAndErrors) {
    TIntList l;
    EXPECT_EQ(l.Count(), 0);
    for (qint64 v : {7LL, 3LL, 5000000000LL, -2LL})
        l.Add(v);
    EXPECT_EQ(l.Count(), 4);
    int p = 99;
    // Unlike TStringLista::Encontra, a miss here sets the position to 0, not -1.
    EXPECT_FALSE(l.Find(42, p));
    EXPECT_EQ(p, 0);
    EXPECT_TRUE(l.Find(5000000000LL, p));
    EXPECT_EQ(p, 2);
    EXPECT_EQ(l.GetInts(2), 5000000000LL);
    l.SetInts(1, 30);
    l.SetInts(4, 1); // outside: ignored
    l.SetInts(-1, 1);
    EXPECT_EQ(l.GetInts(1), 30);
    EXPECT_EQ(l.Delete(2), int(5000000000LL & 0xFFFFFFFF)); // low 32 bits
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetInts(2), -2);
    // Reading or deleting outside 0 to Count() - 1 raises EListError, also on an emptied list.
    EXPECT_THROW(l.GetInts(3), rtl::EListError);
    EXPECT_THROW(l.Delete(-1), rtl::EListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_THROW(l.GetInts(0), rtl::EListError);
}

TEST(IntList, SortsFull64BitValues) {
    TIntList l;
    const qint64 valores[] = {5, 1LL << 40, -7, 3, -(1LL << 35), 0, 5};
    for (qint64 v : valores)
        l.Add(v);
    l.Sort();
    const qint64 esperado[] = {-(1LL << 35), -7, 0, 3, 5, 5, 1LL << 40};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(l.GetInts(i), esperado[i]) << i;
}

} // namespace
