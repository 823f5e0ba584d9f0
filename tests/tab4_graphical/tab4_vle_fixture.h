#pragma once
// A stand-in for the tab-4 window as the data windows see it: the equilibrium table as
// the tab-4 form builds it (2 rows labelled x and y, 14 columns sized to their contents,
// the growing-column hook) and the two buttons that open the data windows.
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tab4_graphical/tab4_vle_table.h"
#include "tab4_graphical/tab4_vle_windows.h"

namespace tab4_test {

class VleHost : public QMainWindow, public vm::tab4::VleTableOwner {
public:
    QTableWidget *table = nullptr;
    QPushButton *choose = nullptr;
    QPushButton *upload = nullptr;
    QMainWindow *chooser = nullptr;
    QMainWindow *importer = nullptr;

    VleHost()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        choose = new QPushButton(QStringLiteral("选择内置数据"));
        upload = new QPushButton(QStringLiteral("通过Excel导入VLE"));
        table = new QTableWidget(2, 14);
        table->setVerticalHeaderLabels({QStringLiteral("x(Liq.)"), QStringLiteral("y(Vap.)")});
        for (int c = 0; c < 14; ++c)
            table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        connect(table, &QTableWidget::itemChanged, this,
                [this](QTableWidgetItem *item) { vm::tab4::check_and_add_column(*table, item); });
        layout->addWidget(choose);
        layout->addWidget(upload);
        layout->addWidget(table);
        setCentralWidget(page);
        connect(choose, &QPushButton::clicked, this, [this] {
            if (!chooser)
                chooser = vm::tab4::vle_chooser_factory()(this);
            chooser->show();
        });
        connect(upload, &QPushButton::clicked, this, [this] {
            if (!importer)
                importer = vm::tab4::vle_importer_factory()(this);
            importer->show();
        });
    }
    QTableWidget *vle_table() override { return table; }

    // Row r of the table as texts ("" where a cell has no item).
    QStringList row_texts(int r) const
    {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return out;
    }
    QString header_text(int c) const
    {
        auto *h = table->horizontalHeaderItem(c);
        return h ? h->text() : QString();
    }
    bool all_resize_to_contents() const
    {
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->horizontalHeader()->sectionResizeMode(c) != QHeaderView::ResizeToContents)
                return false;
        return true;
    }
};

}  // namespace tab4_test
