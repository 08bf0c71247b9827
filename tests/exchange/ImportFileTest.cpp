// The lines of a file to import: the heading names the columns, each value is read as its field
// holds it, and what is wrong with the file is said with the line and the column it is in.
#include "exchange/FileError.h"
#include "exchange/ImportFile.h"
#include "store/DNmDiZem.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using exchange::FileError;
using exchange::ImportLine;

// The order of these names fixes the column numbers in the faults expected below: COD_EMPL is 2,
// ARB_SUCU 4, ARB_PROY 6 and DIS_PORC 10.
const QByteArray kHeading = "TIP_TERC;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC";

// The bytes go through readCsv and then readImportLines, which matches the columns with the
// dataset's fields. The module is given no server here, so these tests need no stored rows.
class ImportFileTest : public ::testing::Test {
protected:
    std::vector<ImportLine> read(const QByteArray &text)
    {
        return exchange::readImportLines(exchange::readCsv(text), module->QryNmDiZem);
    }
    // Every fault the file has, as "line:column reason".
    QStringList faultsOf(const QByteArray &text)
    {
        // The faults come from a single exception: the list is complete only because reading goes
        // on after a fault and throws at the end.
        QStringList all;
        try {
            read(text);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError &error) {
            for (const exchange::FileFault &fault : error.faults())
                all << QStringLiteral("%1:%2 %3").arg(fault.line).arg(fault.column).arg(fault.reason);
        }
        return all;
    }

    // The owner stands before the module because members are initialized in this order and the
    // module is built with its address.
    QObject owner;
    TDtmNmDiZem *module = new TDtmNmDiZem(&owner);
};

TEST_F(ImportFileTest, ColumnsAreFoundByNameInAnyOrderAndLetterCase)
{
    // The heading is matched without its blanks and in either letter case. TIP_TERC and COD_CCOS
    // are absent and the file still passes, and the derived name DtfNmbEmple is accepted but not
    // read.
    const std::vector<ImportLine> lines =
        read(" dis_porc ;ARB_CARE;arb_area;ARB_CPRO;ARB_PROY;ARB_CSUC;ARB_SUCU;NRO_CONT;COD_EMPL;DtfNmbEmple\n"
             "33,5;02 ;21;P003;12;02;3;5-0001;100234567890;Nombre que no se lee\n");
    ASSERT_EQ(lines.size(), 1u);
    const ImportLine &line = lines[0];
    EXPECT_EQ(line.line, 2);
    EXPECT_EQ(line.share, 33.5);
    EXPECT_EQ(line.person, 100234567890.0);
    EXPECT_EQ(line.contract, QStringLiteral("5-0001"));
    EXPECT_EQ(line.areaCode, QStringLiteral("02")); // trailing blanks go, as a fixed-length field drops them
    EXPECT_EQ(line.branch, 3);
    // A column the file lacks leaves an empty type and a cost centre without a value, which can be
    // told from a cost centre of 0.
    EXPECT_TRUE(line.type.isEmpty());
    EXPECT_FALSE(line.costCentre.has_value());
}

TEST_F(ImportFileTest, TheHeadingsFaultsAreAllNamed)
{
    // Faults of single columns come first, in file order, then one for the missing names together.
    // That one has column 0 because it belongs to no field. The repeated cod_empl is found in
    // spite of its lower case.
    EXPECT_EQ(faultsOf("TIP_TERC;COD_EMPL;Color;;cod_empl;ARB_SUCU\n"),
              (QStringList{QStringLiteral(u"1:3 la columna «Color» no es de las distribuciones"),
                           QStringLiteral(u"1:4 la columna no tiene nombre"),
                           QStringLiteral(u"1:5 la columna cod_empl se repite (es también la columna 2)"),
                           QStringLiteral(u"1:0 faltan las columnas NRO_CONT, ARB_CSUC, ARB_PROY, ARB_CPRO, ARB_AREA, "
                                          u"ARB_CARE, DIS_PORC")}));
}

TEST_F(ImportFileTest, ValuesThatAreNoNumbersAreNamedWithTheirLineAndColumn)
{
    EXPECT_EQ(faultsOf(kHeading + "\n"
                                  "E;79456123;5-0001;3;02;12;P003;21;02;doce\n"
                                  "E;1,00235E+11;5-0003;3;02;12;P003;21;02;50\n"
                                  "E;79456123;5-0001;3.5;02;99999999999;P003;21;02;nan\n"
                                  "E;79456123;5-0001;3;02\n"),
              (QStringList{QStringLiteral(u"2:10 «doce» no es un número (DIS_PORC)"),
                           QStringLiteral(u"3:2 «1,00235E+11» no es una identificación: escríbala con todos sus "
                                          u"dígitos, hasta 15 (COD_EMPL)"),
                           QStringLiteral(u"4:4 «3.5» no es un número entero (ARB_SUCU)"),
                           QStringLiteral(u"4:6 «99999999999» está fuera del rango de ARB_PROY (de -2147483648 a "
                                          u"2147483647)"),
                           QStringLiteral(u"4:10 «nan» no es un número (DIS_PORC)"),
                           QStringLiteral(u"5:0 la línea tiene 5 campos y el encabezado 10")}));
}

TEST_F(ImportFileTest, TheMessageListsTheFaultsWithTheirPlaces)
{
    try {
        read(kHeading + "\nE;79456123;5-0001;3;02;12;P003;21;02;doce\n");
        FAIL() << "no FileError";
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral(u"Línea 2, columna 10: «doce» no es un número (DIS_PORC)"));
    }
}

TEST_F(ImportFileTest, AFileWithoutLinesHasNoHeading)
{
    try {
        // An empty table is passed directly, because readCsv refuses an empty text itself with a
        // different message.
        exchange::readImportLines(exchange::CsvTable{}, module->QryNmDiZem);
        FAIL() << "no FileError";
    } catch (const FileError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral(u"El archivo no tiene líneas"))) << error.message().toStdString();
    }
}

} // namespace
