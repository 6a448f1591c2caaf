#include "core/helpers/xlsx_grid_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace {

// libxlsxwriter reaches its zip writer through the system minizip, whose function
// names QuaZip exports too, with other signatures. In a process that links QuaZip the
// dynamic linker would hand libxlsxwriter QuaZip's functions (a crash on save). So
// the library is loaded here with its own dependencies bound first, and called
// through this table.
struct Lxw {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_set_properties) workbook_set_properties;
    decltype(&::workbook_close) workbook_close;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_merge_range) worksheet_merge_range;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_formula_num) worksheet_write_formula_num;
    decltype(&::worksheet_insert_image_buffer) worksheet_insert_image_buffer;
    decltype(&::format_set_font_size) format_set_font_size;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_align) format_set_align;
    decltype(&::format_set_border) format_set_border;
    decltype(&::format_set_border_color) format_set_border_color;
    decltype(&::format_set_bottom) format_set_bottom;
    decltype(&::format_set_bottom_color) format_set_bottom_color;
    decltype(&::format_set_font_color) format_set_font_color;
    decltype(&::format_set_pattern) format_set_pattern;
    decltype(&::format_set_bg_color) format_set_bg_color;
    decltype(&::format_set_text_wrap) format_set_text_wrap;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::lxw_strerror) lxw_strerror;
};

const Lxw& lxw()
{
    static Lxw table {};
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib) {
            const char* why = dlerror();
            failure = std::string("The spreadsheet library cannot be loaded: ") + (why ? why : "unknown");
            return;
        }
        auto bind = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            if (!slot && failure.empty())
                failure = std::string("The spreadsheet library lacks ") + name;
        };
#define TARVIK_LXW_BIND(name) bind(table.name, #name)
        TARVIK_LXW_BIND(workbook_new_opt);
        TARVIK_LXW_BIND(workbook_add_worksheet);
        TARVIK_LXW_BIND(workbook_add_format);
        TARVIK_LXW_BIND(workbook_set_properties);
        TARVIK_LXW_BIND(workbook_close);
        TARVIK_LXW_BIND(worksheet_set_column);
        TARVIK_LXW_BIND(worksheet_merge_range);
        TARVIK_LXW_BIND(worksheet_write_string);
        TARVIK_LXW_BIND(worksheet_write_number);
        TARVIK_LXW_BIND(worksheet_write_formula_num);
        TARVIK_LXW_BIND(worksheet_insert_image_buffer);
        TARVIK_LXW_BIND(format_set_font_size);
        TARVIK_LXW_BIND(format_set_bold);
        TARVIK_LXW_BIND(format_set_align);
        TARVIK_LXW_BIND(format_set_border);
        TARVIK_LXW_BIND(format_set_border_color);
        TARVIK_LXW_BIND(format_set_bottom);
        TARVIK_LXW_BIND(format_set_bottom_color);
        TARVIK_LXW_BIND(format_set_font_color);
        TARVIK_LXW_BIND(format_set_pattern);
        TARVIK_LXW_BIND(format_set_bg_color);
        TARVIK_LXW_BIND(format_set_text_wrap);
        TARVIK_LXW_BIND(format_set_num_format);
        TARVIK_LXW_BIND(lxw_strerror);
#undef TARVIK_LXW_BIND
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
    return table;
}

int columnIndex(const QByteArray& letters)
{
    int col = 0;
    for (const char c : letters)
        col = col * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    return col - 1;
}

uint32_t rgb(const QColor& color)
{
    return (uint32_t(color.red()) << 16) | (uint32_t(color.green()) << 8) | uint32_t(color.blue());
}

struct Cell {
    lxw_row_t row;
    lxw_col_t col;
};

Cell parseCell(const QString& name)
{
    const QByteArray latin = name.toLatin1();
    int i = 0;
    while (i < latin.size() && std::isalpha(static_cast<unsigned char>(latin[i])))
        ++i;
    if (i == 0 || i == latin.size())
        throw std::invalid_argument(("not a cell name: " + name).toStdString());
    bool ok = false;
    const int row = latin.mid(i).toInt(&ok);
    if (!ok || row < 1)
        throw std::invalid_argument(("not a cell name: " + name).toStdString());
    return {lxw_row_t(row - 1), lxw_col_t(columnIndex(latin.left(i)))};
}

} // namespace

struct XlsxGridWriter::Impl {
    QTemporaryDir dir;
    QString path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    QHash<QString, CellStyle> styles;
    QHash<QString, lxw_format*> formats; // name, or name + "#" for the number variant
    QByteArray tmpdir; // handed to libxlsxwriter, kept for the workbook's life
    QList<QByteArray> pictures;

    lxw_format* format(const QString& name, bool number)
    {
        if (name.isEmpty() && !number)
            return nullptr;
        const QString key = number ? name + QLatin1Char('#') : name;
        if (auto it = formats.constFind(key); it != formats.constEnd())
            return it.value();
        const auto styleIt = styles.constFind(name);
        if (!name.isEmpty() && styleIt == styles.constEnd())
            throw std::invalid_argument(("no such cell style: " + name).toStdString());
        const CellStyle style = name.isEmpty() ? CellStyle {} : styleIt.value();
        lxw_format* f = lxw().workbook_add_format(workbook);
        lxw().format_set_font_size(f, style.size);
        if (style.bold)
            lxw().format_set_bold(f);
        lxw().format_set_align(f, style.align == HAlign::Left ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
        lxw().format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.border == Border::All) {
            lxw().format_set_border(f, LXW_BORDER_THIN);
            lxw().format_set_border_color(f, rgb(style.borderColor));
        } else if (style.border == Border::Bottom) {
            lxw().format_set_bottom(f, LXW_BORDER_THIN);
            lxw().format_set_bottom_color(f, rgb(style.borderColor));
        }
        if (style.fontColor.isValid())
            lxw().format_set_font_color(f, rgb(style.fontColor));
        if (style.fill.isValid()) {
            lxw().format_set_pattern(f, LXW_PATTERN_SOLID);
            lxw().format_set_bg_color(f, rgb(style.fill));
        }
        if (style.wrap)
            lxw().format_set_text_wrap(f);
        if (number)
            lxw().format_set_num_format(f, kNumberFormat);
        formats.insert(key, f);
        return f;
    }

    void merge(const QString& first, const QString& last, lxw_format* f)
    {
        if (first == last)
            return;
        const Cell a = parseCell(first);
        const Cell b = parseCell(last);
        check(lxw().worksheet_merge_range(sheet, a.row, a.col, b.row, b.col, "", f), "merge " + first + ":" + last);
    }

    static void check(lxw_error error, const QString& what)
    {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(QStringLiteral("Spreadsheet: %1 failed: %2")
                                         .arg(what, QString::fromUtf8(lxw().lxw_strerror(error)))
                                         .toStdString());
    }
};

XlsxGridWriter::XlsxGridWriter(const QString& sheetName)
    : d(std::make_unique<Impl>())
{
    if (!d->dir.isValid())
        throw std::runtime_error("Spreadsheet: no temporary folder");
    d->path = d->dir.filePath(QStringLiteral("document.xlsx"));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    d->tmpdir = d->dir.path().toUtf8();
    options.tmpdir = d->tmpdir.data();
    d->workbook = lxw().workbook_new_opt(d->path.toUtf8().constData(), &options);
    if (!d->workbook)
        throw std::runtime_error("Spreadsheet: the workbook cannot be started");
    d->sheet = lxw().workbook_add_worksheet(d->workbook, sheetName.toUtf8().constData());
    if (!d->sheet)
        throw std::runtime_error(("Spreadsheet: bad sheet name " + sheetName).toStdString());
    lxw().worksheet_set_column(d->sheet, 0, kGridColumns - 1, 1.0, nullptr);
    lxw_doc_properties properties = {};
    lxw().workbook_set_properties(d->workbook, &properties);
}

XlsxGridWriter::~XlsxGridWriter()
{
    if (d->workbook)
        lxw().workbook_close(d->workbook);
}

void XlsxGridWriter::addStyle(const QString& name, const CellStyle& style)
{
    d->styles.insert(name, style);
}

void XlsxGridWriter::setWrap(const QString& name, bool wrap)
{
    auto it = d->styles.find(name);
    if (it == d->styles.end() || it->wrap == wrap)
        return;
    it->wrap = wrap;
    // Cells already written share the one style object: they wrap too.
    for (const QString& key : {name, name + QLatin1Char('#')})
        if (lxw_format* f = d->formats.value(key))
            wrap ? lxw().format_set_text_wrap(f) : void();
}

void XlsxGridWriter::setTextAndMerge(
    const QString& first, const QString& last, const QString& text, const QString& style)
{
    lxw_format* f = d->format(style, false);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(lxw().worksheet_write_string(d->sheet, a.row, a.col, text.toUtf8().constData(), f), "write " + first);
}

void XlsxGridWriter::setNumberAndMerge(const QString& first, const QString& last, double value, const QString& style)
{
    lxw_format* f = d->format(style, true);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(lxw().worksheet_write_number(d->sheet, a.row, a.col, value, f), "write " + first);
}

void XlsxGridWriter::setFormulaAndMerge(
    const QString& first, const QString& last, const QString& formula, double value, const QString& style)
{
    lxw_format* f = d->format(style, true);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(lxw().worksheet_write_formula_num(d->sheet, a.row, a.col, formula.toUtf8().constData(), f, value),
        "write " + first);
}

void XlsxGridWriter::insertPicture(const QString& cellName, const QByteArray& encoded)
{
    const Cell a = parseCell(cellName);
    d->pictures.append(encoded); // kept alive until the workbook is closed
    const QByteArray& kept = d->pictures.last();
    Impl::check(lxw().worksheet_insert_image_buffer(d->sheet, a.row, a.col,
                    reinterpret_cast<const unsigned char*>(kept.constData()), size_t(kept.size())),
        "picture at " + cellName);
}

QByteArray XlsxGridWriter::save()
{
    lxw_workbook* workbook = d->workbook;
    d->workbook = nullptr;
    Impl::check(lxw().workbook_close(workbook), QStringLiteral("saving"));
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Spreadsheet: the written workbook cannot be read back");
    return file.readAll();
}
