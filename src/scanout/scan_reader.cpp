#include "scanout/scan_reader.hpp"

#include "scanout/column_row.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"

namespace scanout {

int loclabel(textrec::LineFile& file, std::string_view label) {
    // A search whose read fails reports no match, whatever the previous
    // search left behind: a file ending right after a table ends the run
    // normally.
    return file.find_line_containing(label, label_columns) ? 1 : 0;
}

std::int32_t read_atom_count(textrec::LineFile& file) {
    loclabel(file, atom_count_label);
    // The line's first word is passed over, its second value is the count.
    textrec::FixedText<79> C79TMP;
    std::int32_t NATM = 0;
    textrec::freeread(file, {textrec::into(C79TMP), textrec::into(NATM)});
    textrec::tostart(file);
    return NATM;
}

bool next_block(textrec::LineFile& file) {
    if (loclabel(file, block_label) == 0) return false;
    // The label line, the rule under it, two heading lines and their rule.
    for (int i = 0; i < 5; ++i) textrec::freeread(file, {});
    return true;
}

AtomRow next_atom_row(textrec::LineFile& file, int field_width, int field_decimals) {
    // A row in Gaussian's columns is read straight from the read buffer: it
    // is column_row_length bytes, none of them a line feed, then LF or CR LF.
    const std::string_view buffered = file.buffered();
    if (buffered.size() > column_row_length) {
        const char end = buffered[column_row_length];
        const bool crlf =
            end == '\r' && buffered.size() > column_row_length + 1 && buffered[column_row_length + 1] == '\n';
        if (AtomRow row; (end == '\n' || crlf) &&
                         read_column_row(buffered.substr(0, column_row_length), field_width, field_decimals, row)) {
            file.take_buffered_line(column_row_length + (crlf ? 1 : 0));
            return row;
        }
    }
    AtomRow row;
    row.x_field.width = row.y_field.width = row.z_field.width = field_width;
    row.x_field.decimals = row.y_field.decimals = row.z_field.decimals = field_decimals;
    std::int32_t unused = 0;
    textrec::freeread(
        file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused), textrec::into(row.x, row.x_field),
               textrec::into(row.y, row.y_field), textrec::into(row.z, row.z_field)});
    return row;
}

}  // namespace scanout
