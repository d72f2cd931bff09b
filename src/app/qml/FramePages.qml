import QtQuick
import Velmora.Screens

// The views of the frame's pages, by path. To add a page: declare its Component below (its root
// declares `property var argument`, the page's route argument, and gets its state holder from
// `frames`, the bootstrap's factory, owned by the view), and name it in componentFor.
QtObject {
    id: pages
    required property QtObject router
    required property QtObject frames

    function componentFor(path) {
        switch (path) {
        case "/main": return home
        case "/genres-list": return categories
        case "/taxonomy-posts":
        case "/post-type-archive": return taxonomyPosts
        case "/search": return search
        case "/top-250/movies": return top250Movies
        case "/top-250/series": return top250Series
        case "/post-details": return postDetails
        case "/download-manager": return downloadManager
        default: return null
        }
    }

    readonly property Component home: Component {
        HomeScreen {
            id: homeScreen
            property var argument
            router: pages.router
            controller: pages.frames.createHomeScreen(homeScreen)
        }
    }

    readonly property Component categories: Component {
        CategoriesScreen {
            id: categoriesScreen
            property var argument
            router: pages.router
            model: pages.frames.createCategoriesScreen(categoriesScreen)
        }
    }

    readonly property Component taxonomyPosts: Component {
        TaxonomyPostsScreen {
            id: taxonomyScreen
            property var argument
            router: pages.router
            bloc: pages.frames.createTaxonomyPostsBloc(taxonomyScreen.argument, taxonomyScreen)
        }
    }

    readonly property Component search: Component {
        SearchScreen {
            id: searchScreen
            property var argument
            router: pages.router
            controller: pages.frames.createSearchScreen(searchScreen.argument, searchScreen)
            bloc: controller.bloc
        }
    }

    readonly property Component top250Movies: Component {
        Top250Screen {
            id: top250MoviesScreen
            property var argument
            router: pages.router
            bloc: pages.frames.createTop250Bloc("movies", top250MoviesScreen)
        }
    }

    readonly property Component top250Series: Component {
        Top250Screen {
            id: top250SeriesScreen
            property var argument
            router: pages.router
            bloc: pages.frames.createTop250Bloc("series", top250SeriesScreen)
        }
    }

    readonly property Component postDetails: Component {
        PostDetailsScreen {
            id: postDetailsScreen
            property var argument
            router: pages.router
            controller: pages.frames.createPostDetailsScreen(postDetailsScreen.argument, postDetailsScreen)
            guard: pages.frames.createMediaAccessGuard(postDetailsScreen)
            makeOnlinePlay: owner => pages.frames.createPostOnlinePlay(postDetailsScreen.controller.detailsRecord(), owner)
            makeDownload: owner => pages.frames.createPostDownload(postDetailsScreen.controller.detailsRecord(),
                postDetailsScreen.controller.mainTitle, postDetailsScreen.controller.posterImage, owner)
            tray: pages.frames.createDownloadsTray(postDetailsScreen)
        }
    }

    readonly property Component downloadManager: Component {
        DownloadManagerScreen {
            property var argument
            router: pages.router
            bloc: pages.frames.downloadManager()
        }
    }
}
