// The administration kit: page frame, counter tiles, header buttons, the table
// and the drop-down with its list open.
#include "gallery.h"

#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"

namespace {

// The cards differ in their optional values: the first passes none, the second an empty string
// where the first has nullopt, so that set-but-empty and absent are both drawn, and the third
// fills the last two. The fifteen-digit number and the long label strain the tile's width.
QWidget* tiles() {
    return adminStatGrid({new AdminStatCard({QStringLiteral("hub_rounded"), dash::accent, QStringLiteral("Integrations"),
                                             QStringLiteral("47"), std::nullopt, std::nullopt, std::nullopt}),
                          new AdminStatCard({QStringLiteral("groups_rounded"), dash::accent, QStringLiteral("Total Users"),
                                             QStringLiteral("123456789012345"), QString(), std::nullopt, std::nullopt}),
                          new AdminStatCard({QStringLiteral("error_outline_rounded"), QColor(0xFFFFB300),
                                             QStringLiteral("Not configured and a long label"), QStringLiteral("23"),
                                             std::nullopt, QStringLiteral("ACTION"), QColor(0xFFFFB300)})});
}

// Only the rows depend on the argument; with 0 the titles, filters and columns stay filled and the
// row list is empty.
AdminTable::Fields tableFields(int rows) {
    AdminTable::Fields f;
    f.title = QStringLiteral("All Users");
    f.columns = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Role"), QStringLiteral("Status")};
    // One number per column, in the order of the columns above; adminRow below gives four cells to
    // match.
    f.flex = {2, 3, 2, 2};
    f.filters = {QStringLiteral("All roles"), QStringLiteral("Teacher")};
    f.searchHint = QStringLiteral("Search name, email...");
    f.entityNoun = QStringLiteral("user");
    const QStringList names{QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng"), QStringLiteral("Esi Owusu")};
    // The modulo keeps the name index in range for any row count. For i = 3 the row is U-04 with
    // the first name again and Suspended, as odd rows are; i = 9 gives U-10.
    for (int i = 0; i < rows; ++i)
        f.rows << adminRow({AdminCell::identifier(QStringLiteral("U-%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
                            AdminCell::name(names.at(i % 3)), AdminCell::plain(QStringLiteral("Teacher")),
                            AdminCell::pill(i % 2 ? QStringLiteral("Suspended") : QStringLiteral("Active"),
                                            i % 2 ? QColor(0xFFFFB300) : QColor(0xFF00C853))});
    return f;
}

QWidget* scaffold() {
    return new AdminScaffold(QStringLiteral("Users"), QStringLiteral("Every account on the platform."),
                             {new AdminActionButton(QStringLiteral("refresh_rounded"), QStringLiteral("Refresh"), true),
                              new AdminActionButton(QStringLiteral("bolt_rounded"), QStringLiteral("Live"), false)},
                             {tiles()});
}

QWidget* dropdown() {
    auto* d = new AdminDropdown({QStringLiteral("All roles"), QStringLiteral("Teacher"), QStringLiteral("School admin"),
                                 QStringLiteral("Research & Development")},
                                QStringLiteral("Role"));
    // The text is one of the options passed to the constructor, so the drop-down shows a chosen
    // entry.
    d->setOption(QStringLiteral("Teacher"));
    return d;
}

}  // namespace

// The callback gets the widget that dropdown() made. The static_cast is not checked at run time,
// so the factory must keep returning a QComboBox subclass.
QUORVIN_GALLERY("admin/dropdown_open", 280, dropdown, [](QWidget* w) { static_cast<QComboBox*>(w)->showPopup(); });
QUORVIN_GALLERY("admin/scaffold_wide", 1000, scaffold, {}, 420);
// The same page as above at 420 instead of 1000; the empty braces hold the callback's place so
// that the last number can follow.
QUORVIN_GALLERY("admin/scaffold_narrow", 420, scaffold, {}, 620);
QUORVIN_GALLERY("admin/table_rows", 900, [] { return new AdminTable(tableFields(10)); });
QUORVIN_GALLERY("admin/table_cards", 420, [] { return new AdminTable(tableFields(3)); });
QUORVIN_GALLERY("admin/table_empty", 900, [] { return new AdminTable(tableFields(0)); });
