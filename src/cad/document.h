#pragma once
// Drawing documents and the in-process session that stands in for the CAD application.
// A session belongs to the thread that started it; documents belong to one session.
#include <QString>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "cad/entities.h"
#include "cad/tables.h"

namespace vm::cad {

class Application;

// A block definition; the model space is one too. Entities are kept in creation order with
// erased ones left as tombstones, so an index walk stays valid while entities are added
// (explode) or erased.
class Block {
public:
    Block(Document *doc, QString name, const Point &base)
        : m_doc(doc), m_name(std::move(name)), m_base(base)
    {}
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    QString Name() const { return m_name; }
    Point Origin() const { return m_base; }
    void Origin(const Point &p);
    bool IsLayout() const;  // model or paper space
    int Count() const { return m_live; }
    Entity *Item(int index) const;  // the index-th live entity in creation order
    Document *document() const { return m_doc; }

    // Factories, with the automation interface's argument orders.
    Line *AddLine(const Point &start, const Point &end);
    Circle *AddCircle(const Point &center, double radius);
    Arc *AddArc(const Point &center, double radius, double start_angle, double end_angle);
    Ellipse *AddEllipse(const Point &center, const Point &major_axis, double radius_ratio);
    Polyline *AddPolyline(const std::vector<double> &xyz);            // x, y, z per vertex
    Polyline *AddLightWeightPolyline(const std::vector<double> &xy);  // x, y per vertex
    Text *AddText(const QString &text, const Point &insertion, double height);
    MText *AddMText(const Point &insertion, double width, const QString &text);
    DimAligned *AddDimAligned(const Point &ext1, const Point &ext2, const Point &text_position);
    DimRotated *AddDimRotated(const Point &ext1, const Point &ext2, const Point &dim_line_location,
                              double rotation);
    // vertices: x, y, z of each vertex, the arrow's first; leader_index receives the index
    // of the new leader line (always 0: one leader per multileader).
    MLeader *AddMLeader(const std::vector<double> &vertices, int *leader_index = nullptr);
    BlockReference *InsertBlock(const Point &at, const QString &name, double xscale, double yscale,
                                double zscale, double rotation);

    // Walks live entities in creation order; entities appended during the walk are reached,
    // erased ones are skipped.
    class iterator {
    public:
        iterator(const Block *b, size_t i) : m_b(b), m_i(i) { skip(); }
        Entity *operator*() const { return m_b->m_items[m_i].get(); }
        iterator &operator++()
        {
            ++m_i;
            skip();
            return *this;
        }
        bool operator!=(const iterator &o) const { return !(*this == o); }
        bool operator==(const iterator &o) const;

    private:
        void skip()
        {
            while (m_i < m_b->m_items.size() && m_b->m_items[m_i]->m_erased)
                ++m_i;
        }
        const Block *m_b;
        size_t m_i;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size_t(-1)); }

    // For the layer itself: every slot including tombstones.
    const std::vector<std::unique_ptr<Entity>> &entries() const { return m_items; }
    Entity *adopt(std::unique_ptr<Entity> e);  // takes ownership, gives a new ObjectID
    // For the reader: removes again, of the entries from index `from` on, those flagged in
    // `which` (by position after `from`), before anything can refer to them.
    void take_back(size_t from, const std::vector<bool> &which);
    void reserve(size_t n) { m_items.reserve(n); }
    Box extents() const;
    bool anonymous() const { return m_name.startsWith(QLatin1Char('*')); }

private:
    friend class Entity;
    template <class T> T *add(std::unique_ptr<T> e);
    void check_open() const;
    Document *m_doc;
    QString m_name;
    Point m_base;
    std::vector<std::unique_ptr<Entity>> m_items;
    int m_live = 0;
};

// Table collections with the automation interface's Item/Add/Count.
class LayerTable {
public:
    explicit LayerTable(Document *d) : m_doc(d) {}
    Layer &Item(const QString &name) const;  // fails on an unknown name
    Layer &Add(const QString &name);
    int Count() const { return table.Count(); }
    NamedTable<Layer> table;

private:
    Document *m_doc;
};

class LinetypeTable {
public:
    Linetype &Item(const QString &name) const;
    // Loads one of the standard line types ("CENTER", "DASHED", "HIDDEN", "DASHDOT",
    // "PHANTOM", "CENTER2", "DASHED2", "HIDDEN2", "DASHDOT2" …), sized in millimetres.
    Linetype &Load(const QString &name);
    Linetype &Add(const QString &name, const QString &description, std::vector<double> pattern);
    int Count() const { return table.Count(); }
    NamedTable<Linetype> table;
};

class TextStyleTable {
public:
    TextStyle &Item(const QString &name) const;
    TextStyle &Add(const QString &name);
    int Count() const { return table.Count(); }
    NamedTable<TextStyle> table;
};

class DimStyleTable {
public:
    DimStyle &Item(const QString &name) const;
    DimStyle &Add(const QString &name);
    int Count() const { return table.Count(); }
    NamedTable<DimStyle> table;
};

// Why a reference to a block the drawing does not define is refused: the same words
// whether the reference is made through InsertBlock or read from a file.
QString missing_block_text(const QString &name);

class BlockTable {
public:
    explicit BlockTable(Document *d) : m_doc(d) {}
    Block &Item(const QString &name) const;
    Block *find(const QString &name) const;
    Block &Add(const Point &origin, const QString &name);
    int Count() const { return int(m_blocks.size()); }
    auto begin() const { return m_blocks.begin(); }
    auto end() const { return m_blocks.end(); }

private:
    Document *m_doc;
    std::vector<std::unique_ptr<Block>> m_blocks;
    QHash<QString, Block *> m_by_name;  // name_key → block
};

// Plot settings of the active layout and the plot itself.
class Layout {
public:
    QString Name() const { return name; }
    QString ConfigName() const { return config; }
    void ConfigName(const QString &c);  // "DWG To PDF.pc3" or "None"
    QString StyleSheet() const { return style_sheet; }
    void StyleSheet(const QString &s);  // "monochrome.ctb", "acad.ctb", … or ""
    bool PlotWithLineweights() const { return lineweights; }
    void PlotWithLineweights(bool b) { lineweights = b; }
    int PlotRotation() const { return rotation; }
    void PlotRotation(int r);  // 0..3 quarter turns
    int PlotType() const { return plot_type; }
    void PlotType(int t);  // 0 display, 1 extents, 2 limits
    bool CenterPlot() const { return center; }
    void CenterPlot(bool b) { center = b; }
    QString name = QStringLiteral("Model");
    QString config = QStringLiteral("None");
    QString style_sheet;
    bool lineweights = false;
    int rotation = 0;
    int plot_type = 1;
    bool center = true;
};

class Plot {
public:
    explicit Plot(Document *d) : m_doc(d) {}
    // Plots the active layout to a PDF file; false when it could not be written.
    bool PlotToFile(const QString &path);

private:
    Document *m_doc;
};

class Document {
public:
    Document(Application *app, QString path);
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;
    ~Document();

    Application *application() const { return m_app; }
    QString Name() const;
    QString FullName() const { return m_path; }
    bool Saved() const { return !m_modified; }
    bool closed() const { return m_closed; }

    Block &ModelSpace();
    BlockTable &Blocks() { return m_blocks; }
    LayerTable &Layers() { return m_layers; }
    LinetypeTable &Linetypes() { return m_linetypes; }
    TextStyleTable &TextStyles() { return m_styles; }
    DimStyleTable &DimStyles() { return m_dimstyles; }
    const DimStyleTable &DimStyles() const { return m_dimstyles; }
    DimStyle &ActiveDimStyle() const;
    void ActiveDimStyle(DimStyle &style);
    Layer &ActiveLayer() const;
    void ActiveLayer(Layer &layer);
    Layer &ActiveLayer(const QString &name);
    TextStyle &ActiveTextStyle() const;

    void Regen(int which = 1);
    // Accepts the zoom and regeneration commands ("ZOOM\nE\n", "REGEN\n"); others fail.
    void SendCommand(const QString &command);
    void ZoomExtents();
    void SaveAs(const QString &path);
    void Save();
    // Without an argument the document is closed without saving (the drawing code closes
    // only after SaveAs); SaveChanges true saves it to its own path first when modified.
    void Close();
    void Close(bool save_changes);
    Layout &ActiveLayout()
    {
        check_open();
        return m_layout;
    }
    class Plot &Plot()
    {
        check_open();
        return m_plot;
    }

    // For the layer itself.
    Block &model_space() { return *m_model; }
    const Block &model_space() const { return *m_model; }
    const LayerTable &layers() const { return m_layers; }
    const LinetypeTable &linetypes() const { return m_linetypes; }
    const TextStyleTable &text_styles() const { return m_styles; }
    const BlockTable &blocks() const { return m_blocks; }
    const Layout &layout() const { return m_layout; }
    int active_layer_index() const { return m_active_layer; }
    void touch() { m_modified = true; }
    void check_open() const;
    Box extents() const;
    // The drawing limits (the sheet) and the saved view (centre, height).
    Point limits_min{0, 0}, limits_max{420, 297};
    Point view_center{210, 148.5};
    double view_height = 297;
    double ltscale = 1.0;
    // The code page the drawing names ($DWGCODEPAGE), as it was read; saved again as it is
    // (the saved text is UTF-8 whatever it names).
    QString code_page = QStringLiteral("ANSI_936");
    void mark_closed();
    void set_path(const QString &p) { m_path = p; }
    void set_saved() { m_modified = false; }

private:
    Application *m_app;
    QString m_path;
    bool m_modified = false;
    bool m_closed = false;
    LayerTable m_layers;
    LinetypeTable m_linetypes;
    TextStyleTable m_styles;
    DimStyleTable m_dimstyles;
    BlockTable m_blocks;
    Block *m_model = nullptr;
    int m_active_layer = 0;
    int m_active_dimstyle = 0;
    Layout m_layout;
    class Plot m_plot;
};

class Documents {
public:
    explicit Documents(Application *app) : m_app(app) {}
    int Count() const { return int(m_docs.size()); }
    std::shared_ptr<Document> Item(int index) const;
    // Opens a DXF drawing; a missing or damaged file fails with a clear error.
    std::shared_ptr<Document> Open(const QString &path);
    // A new empty drawing with the default tables.
    std::shared_ptr<Document> Add();
    // A snapshot of the open documents, so a loop may close them as it goes.
    std::vector<std::shared_ptr<Document>> list() const { return m_docs; }
    // Range over a snapshot: for (auto &d : app->Documents().all()) d->Close(false);
    struct Snapshot {
        std::vector<std::shared_ptr<Document>> docs;
        explicit Snapshot(std::vector<std::shared_ptr<Document>> d) : docs(std::move(d)) {}
        auto begin() const { return docs.begin(); }
        auto end() const { return docs.end(); }
    };
    Snapshot all() const { return Snapshot(m_docs); }
    void remove(Document *d);

private:
    Application *m_app;
    std::vector<std::shared_ptr<Document>> m_docs;
};

class Application {
public:
    // The session this thread started, or a new one (attach, else start).
    static std::shared_ptr<Application> attach_or_start();
    // The session this thread started; fails when there is none.
    static std::shared_ptr<Application> attach();
    ~Application();

    bool Visible() const { return m_visible; }
    void Visible(bool v)
    {
        check_running();
        m_visible = v;
    }
    class Documents &Documents()
    {
        check_running();
        return m_docs;
    }
    std::shared_ptr<Document> ActiveDocument() const;
    void ZoomExtents();
    // Ends the session: its documents are closed without saving.
    void Quit();
    bool running() const { return !m_quit; }
    void set_active(Document *d) { m_active = d; }

private:
    Application();
    void check_running() const;
    class Documents m_docs;
    bool m_visible = false;
    bool m_quit = false;
    Document *m_active = nullptr;
    std::thread::id m_thread;
};

}  // namespace vm::cad
